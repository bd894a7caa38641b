#include "output/settings_echo.h"

#include "output/writers.h"

namespace kerv {
namespace {

// An accent list as one element: the items back to back.
void PrintAccentList(SearchEngine& engine, const char* name, char* const* items,
                     int32_t count) {
  Print(engine, "<kerv-setting name=\"%s\">", name);
  for (int32_t i = 0; i < count; ++i) Print(engine, "%s", items[i]);
  Print(engine, "</kerv-setting>\n");
}

}  // namespace

void WriteSettingsEcho(SearchEngine& engine) {
  const Settings& s = engine.settings;
  Print(engine, "<kerv-setting name=\"UseUTF8\" value=\"%d\" />\n", s.UseUTF8);
  Print(engine, "<kerv-setting name=\"MinWordLen\" value=\"%d\" />\n", s.MinWordLen);
  Print(engine, "<kerv-setting name=\"Highlighting\" value=\"%d\" />\n", s.Highlighting);
  Print(engine, "<kerv-setting name=\"HighlightLimit\" value=\"%d\" />\n",
        s.HighlightLimit);
  Print(engine, "<kerv-setting name=\"GotoHighlight\" value=\"%d\" />\n",
        s.GotoHighlight);
  Print(engine, "<kerv-setting name=\"PdfHighlight\" value=\"%d\" />\n", s.PdfHighlight);
  Print(engine, "<kerv-setting name=\"DisplayMetaDesc\" value=\"%d\" />\n",
        s.DisplayMetaDesc);
  Print(engine, "<kerv-setting name=\"DisplayCatSummary\" value=\"%d\" />\n",
        s.DisplayCatSummary);
  Print(engine, "<kerv-setting name=\"UseDateTime\" value=\"%d\" />\n", s.UseDateTime);
  Print(engine, "<kerv-setting name=\"DisplayDate\" value=\"%d\" />\n", s.DisplayDate);
  Print(engine, "<kerv-setting name=\"DisplayContext\" value=\"%d\" />\n",
        s.DisplayContext);
  Print(engine, "<kerv-setting name=\"DisplayTitle\" value=\"%d\" />\n", s.DisplayTitle);
  Print(engine, "<kerv-setting name=\"DisplayTerms\" value=\"%d\" />\n", s.DisplayTerms);
  Print(engine, "<kerv-setting name=\"DisplayScore\" value=\"%d\" />\n", s.DisplayScore);
  Print(engine, "<kerv-setting name=\"DisplayURL\" value=\"%d\" />\n", s.DisplayURL);
  Print(engine, "<kerv-setting name=\"DisplayFilesize\" value=\"%d\" />\n",
        s.DisplayFilesize);
  Print(engine, "<kerv-setting name=\"LinkTarget\" value=\"%s\" />\n", s.LinkTarget);
  Print(engine, "<kerv-setting name=\"UseKervImage\" value=\"%d\" />\n", s.UseKervImage);
  Print(engine, "<kerv-setting name=\"Version\" value=\"%s\" />\n", s.Version);
  Print(engine, "<kerv-setting name=\"WordSplit\" value=\"%d\" />\n", s.WordSplit);
  Print(engine, "<kerv-setting name=\"SearchAsSubstring\" value=\"%d\" />\n",
        s.SearchAsSubstring);
  Print(engine, "<kerv-setting name=\"ToLowerSearchWords\" value=\"%d\" />\n",
        s.ToLowerSearchWords);
  Print(engine, "<kerv-setting name=\"ContextSize\" value=\"%d\" />\n", s.ContextSize);
  Print(engine, "<kerv-setting name=\"MaxContextKeywords\" value=\"%d\" />\n",
        s.MaxContextKeywords);
  Print(engine, "<kerv-setting name=\"AllowExactPhrase\" value=\"%d\" />\n",
        s.AllowExactPhrase);
  Print(engine, "<kerv-setting name=\"MaxContextSeeks\" value=\"%d\" />\n",
        s.MaxContextSeeks);
  Print(engine, "<kerv-setting name=\"MaxSearchTime\" value=\"%d\" />\n",
        s.MaxSearchTime);
  Print(engine, "<kerv-setting name=\"WordJoinChars\" value=\"%s\" />\n",
        s.WordJoinChars);
  Print(engine, "<kerv-setting name=\"Spelling\" value=\"%d\" />\n", s.Spelling);
  Print(engine, "<kerv-setting name=\"SpellingWhenLessThan\" value=\"%d\" />\n",
        s.SpellingWhenLessThan);
  Print(engine, "<kerv-setting name=\"Recommended\" value=\"%d\" />\n", s.Recommended);
  Print(engine, "<kerv-setting name=\"RecommendedMax\" value=\"%d\" />\n",
        s.RecommendedMax);
  Print(engine, "<kerv-setting name=\"UseCats\" value=\"%d\" />\n", s.UseCats);
  Print(engine, "<kerv-setting name=\"SearchMultiCats\" value=\"%d\" />\n",
        s.SearchMultiCats);
  if (s.UseCats == 1) {
    Print(engine, "<kerv-setting name=\"NumCats\" value=\"%d\" />\n", s.NumCats);
    for (int32_t i = 0; i < s.numCatNames; ++i) {
      Print(engine, "<kerv-category>%s</kerv-category>\n", s.catNames[i]);
    }
  }
  Print(engine, "<kerv-setting name=\"MapAccents\" value=\"%d\" />\n", s.MapAccents);
  if (s.accentChars != nullptr && s.normalChars != nullptr) {
    PrintAccentList(engine, "AccentChars", s.accentChars, s.numAccents);
    PrintAccentList(engine, "NormalChars", s.normalChars, s.numAccents);
  }
}

}  // namespace kerv
