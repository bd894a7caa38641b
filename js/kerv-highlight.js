/* kerv-highlight.js: marks the search words on the page a visitor opens
 * from a results page, and scrolls to the first of them.
 *
 * Result links carry the query when the index is made with goto_highlight = 1:
 *   page.html?kerv_highlight=winter+pruning     whole words
 *   page.html?kerv_highlightsub=prun            words inside longer words
 * Add to every page of the site, once:
 *   <script src="/kerv-highlight.js" defer></script>
 *
 * Quoted phrases are marked as phrases, words with a leading minus (left out
 * of the search) are not marked, and * and ? work as in the search. Chinese,
 * Japanese and Korean words are marked inside runs of letters written
 * without spaces (東京 inside 東京大学), as the search finds them. Plain
 * JavaScript, no dependency; the marks are <mark class="kerv-highlight">. */
(function () {
  "use strict";

  var SKIP = { SCRIPT: 1, STYLE: 1, NOSCRIPT: 1, TEXTAREA: 1, INPUT: 1, SELECT: 1,
               OPTION: 1, BUTTON: 1, SVG: 1, MARK: 1, TEMPLATE: 1, IFRAME: 1 };
  var MAX_MARKS = 500;

  function escapeRegExp(text) {
    return text.replace(/[.+^${}()|[\]\\]/g, "\\$&");
  }

  // The terms of a query: "quoted phrases" and words, without excluded words.
  function terms(query) {
    var out = [];
    var re = /"([^"]*)"|(\S+)/g;
    var m;
    while ((m = re.exec(query)) !== null) {
      var term = (m[1] !== undefined ? m[1] : m[2]).trim();
      if (m[2] !== undefined && term.charAt(0) === "-") continue;
      term = term.replace(/^[+]+/, "");
      if (term.replace(/[*?]/g, "").length > 0) out.push(term);
    }
    return out;
  }

  // Chinese, Japanese and Korean letters. Pages write them without spaces,
  // and the search finds two or more of them anywhere in such a run (a
  // query 東京 finds 東京大学), so a term's end of two or more of them needs
  // no word boundary. A letter alone is found only where it stands alone.
  // Latin words beside them still end where the run begins (東京Tower).
  var CJK = "(?:(?=[\\p{L}\\p{N}])[\\p{scx=Han}\\p{scx=Hiragana}\\p{scx=Katakana}" +
            "\\p{scx=Hangul}])";
  var WORD = "[\\p{L}\\p{N}]";
  var NON_CJK_WORD = "(?:(?!" + CJK + ")" + WORD + ")";
  var twoCjkFirst = new RegExp("^" + CJK + "{2}", "u");
  var twoCjkLast = new RegExp(CJK + "{2}$", "u");
  var cjkFirst = new RegExp("^" + CJK, "u");
  var cjkLast = new RegExp(CJK + "$", "u");

  // What may not stand beside a term's end: nothing after two CJK letters,
  // any letter or digit after one alone, other letters and digits after a
  // word of other letters.
  function boundary(two, one) {
    if (two) return "";
    return one ? WORD : NON_CJK_WORD;
  }

  // One term's pattern; * and ? stand for letters of a word. Spaces of a
  // phrase between two CJK letters may be missing on the page.
  function termPattern(term, substring) {
    var words = term.split(/\s+/).filter(function (w) { return w.length > 0; });
    var body = "";
    words.forEach(function (word, i) {
      if (i > 0) body += cjkLast.test(words[i - 1]) && cjkFirst.test(word) ? "\\s*" : "\\s+";
      body += escapeRegExp(word)
        .replace(/\*/g, "[\\p{L}\\p{N}]*")
        .replace(/\?/g, "[\\p{L}\\p{N}]");
    });
    if (substring || words.length === 0) return body;
    var first = words[0], last = words[words.length - 1];
    var before = boundary(twoCjkFirst.test(first), cjkFirst.test(first));
    var after = boundary(twoCjkLast.test(last), cjkLast.test(last));
    return (before ? "(?<!" + before + ")" : "") + body + (after ? "(?!" + after + ")" : "");
  }

  // One pattern for all terms.
  function pattern(list, substring) {
    var parts = list.map(function (term) { return termPattern(term, substring); });
    // Longest first, so that a phrase wins over its own words.
    parts.sort(function (a, b) { return b.length - a.length; });
    try {
      return new RegExp("(?:" + parts.join("|") + ")", "giu");
    } catch (e) {
      return null;  // a browser without look-behind: no marks rather than an error
    }
  }

  function textNodes(root) {
    var nodes = [];
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT, {
      acceptNode: function (node) {
        for (var p = node.parentNode; p && p !== root; p = p.parentNode) {
          if (SKIP[p.nodeName.toUpperCase()]) return NodeFilter.FILTER_REJECT;
        }
        return /\S/.test(node.nodeValue) ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_REJECT;
      }
    });
    while (walker.nextNode()) nodes.push(walker.currentNode);
    return nodes;
  }

  // Marks the words of `query` inside `root` (default: the page's <main>, or
  // its body); returns the marks made.
  function highlight(query, options) {
    options = options || {};
    var root = options.root || document.querySelector("main") || document.body;
    var list = terms(query || "");
    if (!root || list.length === 0) return [];
    var re = pattern(list, !!options.substring);
    if (!re) return [];
    var marks = [];
    textNodes(root).forEach(function (node) {
      if (marks.length >= MAX_MARKS) return;
      var text = node.nodeValue;
      re.lastIndex = 0;
      var m, last = 0, frag = null;
      while ((m = re.exec(text)) !== null && marks.length < MAX_MARKS) {
        if (m[0].length === 0) { re.lastIndex++; continue; }
        frag = frag || document.createDocumentFragment();
        frag.appendChild(document.createTextNode(text.slice(last, m.index)));
        var mark = document.createElement("mark");
        mark.className = "kerv-highlight";
        mark.textContent = m[0];
        frag.appendChild(mark);
        marks.push(mark);
        last = m.index + m[0].length;
      }
      if (frag) {
        frag.appendChild(document.createTextNode(text.slice(last)));
        node.parentNode.replaceChild(frag, node);
      }
    });
    return marks;
  }

  function onArrival() {
    var params = new URLSearchParams(window.location.search);
    var substring = params.has("kerv_highlightsub");
    var query = substring ? params.get("kerv_highlightsub") : params.get("kerv_highlight");
    if (!query) return;
    var marks = highlight(query, { substring: substring });
    // A link to a place on the page (#section) keeps its place.
    if (marks.length > 0 && !window.location.hash) {
      marks[0].scrollIntoView({ block: "center" });
    }
  }

  window.kervHighlight = highlight;
  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", onArrival);
  } else {
    onArrival();
  }
})();
