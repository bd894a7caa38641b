/* kerv-search.js: results as the visitor types, below the site's own
 * search box.
 *
 * Add to every page with a search form, once:
 *   <script src="/kerv-search.js" defer></script>
 * It takes every form whose text box is named kerv_query (the form of the
 * results page too) and asks the form's own search.cgi for the JSON answer
 * (kerv_format=json) after two characters: debounced, the last answer
 * wins, and the word being typed gets a trailing * so that partial words
 * match. The box becomes a WAI-ARIA combobox with a list box of results:
 * Down and Up move through them, Enter opens the chosen result, or submits
 * the form as before when none is chosen; Escape closes the list. Without
 * JavaScript, or when the answer fails, the form works as it always did.
 * Plain JavaScript, no dependency; style it with the kerv-suggest classes. */
(function () {
  "use strict";

  var MIN_CHARS = 2;
  var DELAY_MS = 120;
  var SHOWN = 6;
  var count = 0;

  function addStyle() {
    if (document.getElementById("kerv-suggest-style")) return;
    var style = document.createElement("style");
    style.id = "kerv-suggest-style";
    style.textContent =
      ".kerv-suggest{position:absolute;left:0;right:0;z-index:1000;margin:2px 0 0;padding:0;" +
      "list-style:none;background:#fff;color:#1a1a1a;border:1px solid #767676;" +
      "border-radius:4px;box-shadow:0 4px 12px rgba(0,0,0,.18);max-height:70vh;overflow:auto;" +
      "text-align:left;font-size:.95rem;line-height:1.35}" +
      ".kerv-suggest[hidden]{display:none}" +
      ".kerv-suggest-option{padding:.45rem .6rem;cursor:pointer;border-top:1px solid #ddd}" +
      ".kerv-suggest-option:first-child{border-top:0}" +
      ".kerv-suggest-option[aria-selected=true]{background:#1f4e8c;color:#fff}" +
      ".kerv-suggest-title{display:block;font-weight:600}" +
      ".kerv-suggest-snippet{display:block;font-size:.85rem}" +
      ".kerv-suggest mark{background:#ffe37a;color:#000}" +
      ".kerv-suggest-status{position:absolute;width:1px;height:1px;overflow:hidden;" +
      "clip:rect(0 0 0 0);white-space:nowrap}";
    document.head.appendChild(style);
  }

  // The query to ask for: the typed text with a * after the word being
  // typed (not after a space, a quote or a wildcard already there).
  function wildcardQuery(text) {
    if (/[\s"*?]$/.test(text)) return text;
    var quotes = (text.match(/"/g) || []).length;
    if (quotes % 2 === 1) return text;  // inside a phrase
    return text + "*";
  }

  function enhance(form, input) {
    var id = "kerv-suggest-" + (++count);
    var list = document.createElement("ul");
    list.id = id;
    list.className = "kerv-suggest";
    list.setAttribute("role", "listbox");
    list.setAttribute("aria-label", "Results as you type");
    list.hidden = true;
    var status = document.createElement("div");
    status.className = "kerv-suggest-status";
    status.setAttribute("role", "status");

    var holder = input.parentNode;
    if (getComputedStyle(holder).position === "static") holder.style.position = "relative";
    holder.insertBefore(list, input.nextSibling);
    holder.insertBefore(status, list.nextSibling);

    input.setAttribute("role", "combobox");
    input.setAttribute("aria-autocomplete", "list");
    input.setAttribute("aria-expanded", "false");
    input.setAttribute("aria-controls", id);
    input.setAttribute("autocomplete", "off");

    var timer = null;
    var asked = 0;      // number of the latest request
    var controller = null;
    var active = -1;
    var options = [];

    function close() {
      list.hidden = true;
      input.setAttribute("aria-expanded", "false");
      input.removeAttribute("aria-activedescendant");
      active = -1;
    }

    function choose(i) {
      if (active >= 0 && options[active]) options[active].setAttribute("aria-selected", "false");
      active = i;
      if (i < 0) {
        input.removeAttribute("aria-activedescendant");
        return;
      }
      options[i].setAttribute("aria-selected", "true");
      input.setAttribute("aria-activedescendant", options[i].id);
      options[i].scrollIntoView({ block: "nearest" });
    }

    function show(doc) {
      list.textContent = "";
      options = [];
      active = -1;
      var results = (doc && doc.results) || [];
      results.slice(0, SHOWN).forEach(function (r, k) {
        var li = document.createElement("li");
        li.id = id + "-" + k;
        li.className = "kerv-suggest-option";
        li.setAttribute("role", "option");
        li.setAttribute("aria-selected", "false");
        li.dataset.link = r.link || r.url;
        var title = document.createElement("span");
        title.className = "kerv-suggest-title";
        title.textContent = r.title || r.url;
        li.appendChild(title);
        var pieces = r.snippet_pieces || [];
        if (pieces.length > 0) {
          var snippet = document.createElement("span");
          snippet.className = "kerv-suggest-snippet";
          pieces.forEach(function (p) {
            var node = p.match ? document.createElement("mark") : document.createTextNode(p.text);
            if (p.match) node.textContent = p.text;
            snippet.appendChild(node);
          });
          li.appendChild(snippet);
        }
        li.addEventListener("mousedown", function (e) { e.preventDefault(); });
        li.addEventListener("click", function () { window.location.href = li.dataset.link; });
        list.appendChild(li);
        options.push(li);
      });
      var total = doc && typeof doc.total === "number" ? doc.total : 0;
      status.textContent = total === 0 ? "No results" : total === 1 ? "1 result" : total + " results";
      if (options.length === 0) {
        close();
        return;
      }
      list.hidden = false;
      input.setAttribute("aria-expanded", "true");
      input.removeAttribute("aria-activedescendant");
    }

    function ask() {
      var text = input.value;
      if (text.trim().length < MIN_CHARS) {
        asked++;
        close();
        return;
      }
      var number = ++asked;
      if (controller) controller.abort();
      controller = typeof AbortController === "function" ? new AbortController() : null;
      var url = new URL(form.getAttribute("action") || window.location.pathname, window.location.href);
      url.search = "";
      url.searchParams.set("kerv_query", wildcardQuery(text));
      url.searchParams.set("kerv_format", "json");
      url.searchParams.set("kerv_per_page", String(SHOWN));
      fetch(url.toString(), { signal: controller ? controller.signal : undefined,
                              headers: { Accept: "application/json" } })
        .then(function (response) { return response.ok ? response.json() : null; })
        .then(function (doc) { if (number === asked) show(doc); })
        .catch(function () { if (number === asked) close(); });
    }

    input.addEventListener("input", function () {
      clearTimeout(timer);
      timer = setTimeout(ask, DELAY_MS);
    });
    input.addEventListener("keydown", function (e) {
      if (e.key === "ArrowDown" || e.key === "Down") {
        if (list.hidden) return;
        e.preventDefault();
        choose(active + 1 < options.length ? active + 1 : 0);
      } else if (e.key === "ArrowUp" || e.key === "Up") {
        if (list.hidden) return;
        e.preventDefault();
        choose(active > 0 ? active - 1 : options.length - 1);
      } else if (e.key === "Enter") {
        // A chosen result opens; otherwise the form submits as it always did.
        if (!list.hidden && active >= 0) {
          e.preventDefault();
          window.location.href = options[active].dataset.link;
        }
      } else if (e.key === "Escape" || e.key === "Esc") {
        if (!list.hidden) {
          e.preventDefault();
          close();
        }
      }
    });
    input.addEventListener("blur", function () { setTimeout(close, 150); });
    form.addEventListener("submit", function () {
      clearTimeout(timer);
      asked++;
      close();
    });
  }

  function start() {
    if (typeof fetch !== "function" || typeof URL !== "function") return;
    var inputs = document.querySelectorAll("form input[name=kerv_query]");
    if (inputs.length === 0) return;
    addStyle();
    for (var i = 0; i < inputs.length; i++) {
      if (inputs[i].form && !inputs[i].hasAttribute("data-kerv-plain")) enhance(inputs[i].form, inputs[i]);
    }
  }

  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", start);
  } else {
    start();
  }
})();
