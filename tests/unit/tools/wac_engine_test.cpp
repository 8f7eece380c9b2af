// The WAC checking engine: scripts (and the map they are checked against) and
// exactly the findings they give, pass by pass. The texts are the checker's
// own, written out here so that a changed word fails.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit/tools/wac_test_util.h"

namespace kav::tools::wac {
namespace {

// One case for runCases. The name tags any failure through SCOPED_TRACE, and expected is the whole
// list checkScript must return, in order, so an extra, missing or reordered finding fails the
// case.
struct Case {
  const char* name;
  std::string script; // "\n" becomes CR LF
  // error() takes the line, the checker's explanation and, when there is one, the game's own
  // compiler message. gameError() gives the game's message alone, and warning() and note() carry
  // only the explanation.
  std::vector<F> expected;
};

// Checks every case against the same map snapshot and run files, passing the script through crlf.
// Across passes the order is file, compile, rules, usage, whatever the line numbers, so a finding
// from a later pass always follows.
void runCases(const std::vector<Case>& cases, const MapSnapshot* map = nullptr,
              const RunFiles& runFiles = {}) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(checkScript(crlf(c.script), map, runFiles), c.expected);
  }
}

const std::string kDll =
    "@fast blocks need the KEEL DLL. In plain Tideline these lines are comments, so the block "
    "runs once a second like the rest.";
// The note for a valid step count n. It follows kDll only when the file's first @fast number is 2
// to 16, so the missing-number and the 20 cases get none, and with blocks of 4 and 8 only steps(4)
// is listed. steps(4) says the timing words count quarter seconds, past(4) being one second.
std::string steps(int n) {
  const std::string s = std::to_string(n);
  return "@fast " + s +
         ": inside the block(s), past, before, elapse, ontick, chain, previous and ticks count "
         "steps of 1/" + s + " s, not seconds (past(" + s +
         ") = 1 s). Needs the KEEL DLL on the server or host.";
}

// --------------------------------------------------------------- file pass

TEST(WacEngineFilePass, LineEndsAndBackslashes) {
  const std::string lfOnly =
      "This file has Unix line endings (LF only). The game only counts CR as the end of a line, "
      "so the first // comment swallows the rest of the file and the script quietly does "
      "nothing. Save it with Windows (CRLF) line endings (Notepad++: Edit > EOL Conversion > "
      "Windows).";
  const std::string someLf =
      " line(s) end with LF only (Unix style). On those lines a // comment runs on into the next "
      "line. Convert the file to Windows (CRLF) line endings.";
  // Script text as it stands, without crlf, so each case sets its own mix of CR LF and bare LF
  // ends.
  struct Raw {
    const char* name;
    std::string script; // as it stands
    std::vector<F> expected;
  } cases[] = {
      {"empty", "", {note(1, "The file is empty.")}},
      // The single error, nothing about the comments it would swallow.
      {"lf only",
       "IF elapse(5) THEN // wait\n  text(\"Go\") // say it\nENDIF\n",
       {error(1, lfOnly)}},
      {"one lf line in a crlf file", "IF elapse(5) THEN\r\n  text(\"Go\")\r\nENDIF\n",
       {warning(1, "1" + someLf)}},
      // The game reads on past a lone LF, so the comment takes the IF with it.
      {"comment runs into the next line",
       "// the gate\nIF never THEN\r\nENDIF\r\n// done\nwin(1)\r\n",
       {warning(1, "2" + someLf),
        error(3, "ENDIF/END with nothing open to close: one too many?", "Unexpected END")}},
      {"backslashes closing a block",
       crlf("IF never THEN\n  \\\\ close it: endif\n  win(1)\nENDIF\n"),
       {error(2, "\\\\ is not a comment in WAC: the words after it are read as script. Use // for "
                 "a comment. Here the word 'endif' after it is read as ENDIF and closes the block "
                 "early, so the lines below it run outside the IF."),
        error(2, "'close' is not a command, keyword or variable, so it's skipped. Did you mean "
                 "lose?",
              "Unknown 'close'"),
        error(2, "'it:' is not a command, keyword or variable, so it's skipped.", "Unknown 'it:'"),
        error(4, "ENDIF/END with nothing open to close: one too many?", "Unexpected END")}},
      {"backslashes in a text or a comment are harmless",
       crlf("text(\"a\\\\b\") // c:\\\\maps\n"), {}},
  };
  for (const Raw& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(checkScript(c.script), c.expected);
  }
}

TEST(WacEngineFilePass, FastDirectives) {
  // other.wac is there so the RUN in the last case resolves, leaving only the error for a RUN
  // inside a @fast block.
  const RunFiles files = {{"other.wac", crlf("win(1)\n")}};
  // A block left open or nested keeps its steps note, while a missing or out-of-range number drops
  // it. Checked as the shared Game.wac, the same directives add a warning that they are plain
  // comments there.
  runCases({
               {"one block", "// @fast 4\nIF past(2) THEN\n  text(\"tick\")\nENDIF\n// @endfast\n",
                {note(1, kDll), note(1, steps(4))}},
               {"second block with another number",
                "// @fast 4\n// @endfast\nwin(1)\n//@fast 8\n// @endfast\n",
                {error(4, "Every @fast block in a file must use the same number of steps a second "
                          "(this file has 4 and 8)."),
                 note(1, kDll), note(1, steps(4))}},
               {"no number", "// @fast\n// @endfast\n",
                {error(1, "@fast needs a number of steps a second, 2 to 16: // @fast 4"),
                 note(1, kDll)}},
               {"number out of range", "// @fast 20\n// @endfast\n",
                {error(1, "@fast 20: the number must be 2 to 16. The DLL then ignores every block "
                          "and runs the whole file once a second."),
                 note(1, kDll)}},
               {"endfast alone", "// @endfast\n", {error(1, "@endfast with no @fast before it.")}},
               {"never closed", "// @fast 2\nwin(1)\n",
                {error(1, "@fast with no // @endfast after it. The DLL then runs the whole file "
                          "once a second."),
                 note(1, kDll), note(1, steps(2))}},
               {"fast inside fast", "// @fast 4\n// @fast 4\n// @endfast\n",
                {error(2, "@fast inside the block opened on line 1: close it with // @endfast "
                          "first. The DLL then runs the whole file once a second."),
                 note(1, kDll), note(1, steps(4))}},
               {"not on a line of its own", "win(1) // @fast 4\n// see @endfast\n",
                {warning(1, "@fast / @endfast must be on a line of its own, at the start of a "
                            "comment line. This one is ignored."),
                 warning(2, "@fast / @endfast must be on a line of its own, at the start of a "
                            "comment line. This one is ignored.")}},
               {"run inside a block", "// @fast 4\n  RUN other.wac\n// @endfast\n",
                {error(2, "Don't put RUN inside a @fast block."), note(1, kDll),
                 note(1, steps(4))}},
           },
           nullptr, files);

  // A shared script of the game: the blocks are plain comments there.
  EXPECT_EQ(checkScript(crlf("// @fast 4\n// @endfast\n"), nullptr, {}, "Game.wac"),
            (std::vector<F>{warning(1, "@fast blocks only work in a map's own .wac. In Game.wac "
                                       "they are plain comments."),
                            note(1, kDll), note(1, steps(4))}));
}

// ------------------------------------------------------------ compile pass

TEST(WacEngineCompile, GameErrorsWithTheirExplanations) {
  runCases({
      {"unexpected end", "ENDIF\n",
       {error(1, "ENDIF/END with nothing open to close: one too many?", "Unexpected END")}},
      {"missing end", "win(1)\nIF never THEN\n  DOSEQ\n",
       {error(2, "An IF / loop / DOSEQ opened here is never closed (ENDIF or END missing).",
              "Missing END"),
        error(3, "An IF / loop / DOSEQ opened here is never closed (ENDIF or END missing).",
              "Missing END")}},
      {"end inside if", "IF elapse(1)\nENDIF\n",
       {error(2, "ENDIF before the IF's THEN.", "END inside IF"),
        error(1, "An IF / loop / DOSEQ opened here is never closed (ENDIF or END missing).",
              "Missing END")}},
      {"then without if", "THEN\n", {error(1, "THEN with no IF before it.", "THEN without IF")}},
      {"enter and leave without if", "ENTER\nLEAVE\n",
       {gameError(1, "ENTER without IF"), gameError(2, "LEAVE without IF")}},
      // The rest of a line with an error is dropped: the IF is still reading
      // its condition when the ENDIF comes.
      {"the rest of the line is dropped", "IF NOT THEN\n  win(1)\nENDIF\n",
       {gameError(1, "THEN after NOT"), error(3, "ENDIF before the IF's THEN.", "END inside IF"),
        error(1, "An IF / loop / DOSEQ opened here is never closed (ENDIF or END missing).",
              "Missing END")}},
      {"after not", "IF NOT ENTER\nTHEN\nENDIF\nIF NOT LEAVE\nTHEN\nENDIF\n",
       {gameError(1, "ENTER after NOT"), gameError(4, "LEAVE after NOT")}},
      {"keywords inside a condition",
       "IF never IF\nTHEN\nIF never ELSE\nTHEN\nIF never ELSEIF\nTHEN\nIF never NEXT\nTHEN\n"
       "IF never DOSEQ\nTHEN\nIF never DORND\nTHEN\nIF never GLOOP\nTHEN\nIF never PLOOP\nTHEN\n"
       "ENDIF\nENDIF\nENDIF\nENDIF\nENDIF\nENDIF\nENDIF\nENDIF\n",
       {error(1, "IF in the middle of another IF's condition: a THEN is missing before it.",
              "Unexpected IF"),
        error(3, "ELSE in an IF's condition: a THEN is missing before it.", "Unexpected ELSE"),
        gameError(5, "Unexpected ELSEIF"), gameError(7, "Unexpected NEXT"),
        gameError(9, "Unexpected DOSEQ"), gameError(11, "Unexpected DORND"),
        gameError(13, "Unexpected GLOOP"), gameError(15, "Unexpected PLOOP")}},
      {"else and elseif in the wrong place", "ELSE\nELSEIF never THEN\nIF never THEN\nELSE\nELSE\n"
                                             "ELSEIF never THEN\nENDIF\n",
       {error(1, "ELSE in the wrong place (a second ELSE, or no IF ... THEN before it).",
              "ELSE without THEN/ENTER/LEAVE"),
        gameError(2, "ELSEIF without THEN/ENTER/LEAVE"),
        error(5, "ELSE in the wrong place (a second ELSE, or no IF ... THEN before it).",
              "ELSE without THEN/ENTER/LEAVE"),
        gameError(6, "ELSEIF without THEN/ENTER/LEAVE")}},
      {"next without do", "NEXT\nDOSEQ\nNEXT\nEND\n",
       {error(1, "NEXT outside a DOSEQ/DORND.", "NEXT without DO")}},
      {"loops in loops", "PLOOP\n  GLOOP G_ai\n  END\nEND\n",
       {error(2, "A PLOOP/GLOOP inside another one is not allowed.", "No LOOP Nesting!"),
        error(4, "ENDIF/END with nothing open to close: one too many?", "Unexpected END")}},
      // A name the IF cannot have does not stop the IF.
      {"if names", "IF [gate] never THEN\nENDIF\nIF [gate] never THEN\nENDIF\n"
                   "IF [a] [b] never THEN\nENDIF\nwin(1) [c]\n",
       {error(3, "Two IFs with the same [name].", "IF Name already used"),
        gameError(5, "If already named"),
        error(7, "A [name] must come straight after IF.", "[ifname] without IF")}},
      {"names already used", "VAR health\nVAR gate\nVAR gate\nIF [gate] never THEN\nENDIF\n",
       {error(1, "That name is already a variable, IF name or value.",
              "Variable Name already used"),
        error(3, "That name is already a variable, IF name or value.",
              "Variable Name already used"),
        error(4, "That name is already a variable, IF name or value.",
              "Variable Name already used"),
        note(2, "VAR gate is declared but never used.")}},
      {"assignments", "V1 =\nIF V1 = 1 THEN\nENDIF\n5 = V1\n",
       {error(1, "'=' with nothing after it to store.", "Variable not set"),
        gameError(2, "Unexpected ="), error(3, "ENDIF before the IF's THEN.", "END inside IF"),
        gameError(4, "Unexpected ="),
        error(2, "An IF / loop / DOSEQ opened here is never closed (ENDIF or END missing).",
              "Missing END")}},
      {"parentheses", "text(\"a\"\n)\nIF (((((((((((((((((never))))))))))))))))) THEN\nENDIF\n",
       {error(1, "A '(' is never closed.", "Open Paren"),
        error(2, "A ')' with no '(' before it.", "Unexpected )"),
        gameError(3, "Paren nesting too deep"), error(4, "ENDIF before the IF's THEN.", "END inside IF"),
        error(3, "An IF / loop / DOSEQ opened here is never closed (ENDIF or END missing).",
              "Missing END")}},
      {"operators where a value belongs",
       "IF > 5\nTHEN\nENDIF\nIF AND never\nTHEN\nENDIF\nV2 = 3 *\nIF NOT never NOT\nTHEN\nENDIF\n"
       "IF OR never\nTHEN\nENDIF\n",
       {gameError(1, "Unexpected >"), gameError(4, "Unexpected AND"),
        gameError(7, "Unexpected *"), gameError(8, "Unexpected NOT"), gameError(11, "Unexpected OR"),
        note(7, "V2 is set but never used in this file.")}},
      {"numbered variables", "V256 = 1\nG300 = 2\nV255 = G255\nIF V255 THEN\nENDIF\n",
       {error(1, "V variables go from V0 to V255.", "V# too big"),
        error(2, "G variables go from G0 to G255.", "G# too big"),
        warning(3, "G255 is tested/used but never set in this file, so it is always 0 (a typo?).")}},
      {"auto parens nest too deep", "kill kill kill kill kill kill kill kill kill 1\n",
       {gameError(1, "Auto Paren nesting too deep")}},
  });
}

// A run file's findings are listed on the RUN line, each prefixed by the run file's name and its
// own line number, in the order its own check gives them. common.wac gives the wn typo, the IF
// never closed and the unused VAR.
TEST(WacEngineCompile, RunFiles) {
  // chain.wac runs common.wac, for the rule that a run file can't run another. LF.wac has only an
  // LF line end, to show that the file pass is applied to run files too.
  const RunFiles files = {
      {"common.wac", crlf("VAR shared\nIF never THEN\n  wn(1)\n")},
      {"chain.wac", crlf("RUN common.wac\n")},
      {"LF.wac", "win(1)\n"},
  };
  // A RUN inside an IF gives only the block error and none of common.wac's findings. A quoted name
  // is found like a bare one, and running the file twice lists its findings once, on the first RUN
  // line.
  runCases({
               {"inside a block", "IF never THEN\n  RUN common.wac\nENDIF\n",
                {error(2, "RUN only works outside IF blocks and loops.",
                       "Can't run files inside blocks")}},
               {"not next to the script", "RUN missing.wac\n",
                {error(1, "RUN: that file can't be found next to the script.",
                       "Unable to run file")}},
               // What a run file gets wrong is listed on the RUN line, with its own.
               {"findings of a run file", "win(1)\nRUN \"common.wac\"\n",
                {error(2, "common.wac line 3: 'wn' is not a command, keyword or variable, so "
                          "it's skipped. Did you mean win?",
                       "Unknown 'wn'"),
                 error(2, "common.wac line 2: An IF / loop / DOSEQ opened here is never closed "
                          "(ENDIF or END missing).",
                       "Missing END"),
                 note(2, "common.wac line 1: VAR shared is declared but never used.")}},
               {"run files may not run files", "RUN chain.wac\n",
                {error(1, "chain.wac line 1: A run file can't run more files",
                       "A run file can't run more files")}},
               {"a run file's line ends", "RUN LF.wac\n",
                {error(1, "LF.wac line 1: This file has Unix line endings (LF only). The game "
                          "only counts CR as the end of a line, so the first // comment swallows "
                          "the rest of the file and the script quietly does nothing. Save it "
                          "with Windows (CRLF) line endings (Notepad++: Edit > EOL Conversion > "
                          "Windows).")}},
               // Run twice, the file is compiled twice but listed once.
               {"run twice", "RUN common.wac\nRUN common.wac\n",
                {error(1, "common.wac line 3: 'wn' is not a command, keyword or variable, so "
                          "it's skipped. Did you mean win?",
                       "Unknown 'wn'"),
                 error(1, "common.wac line 2: An IF / loop / DOSEQ opened here is never closed "
                          "(ENDIF or END missing).",
                       "Missing END"),
                 note(1, "common.wac line 1: VAR shared is declared but never used.")}},
           },
           nullptr, files);
}

// A 'Did you mean' is added only when a known name is close: SSNded gives SSNdead, NEXTT gives the
// keyword NEXT, and xyzzy gets none. An assignment to an unknown name and a bare text get their
// own explanations, and the game's message for the text keeps only the opening quote.
TEST(WacEngineCompile, UnknownWordsAreSkippedWithASuggestion) {
  runCases({
      // The rest of the line still counts: the THEN opens the block.
      {"typo in a condition", "IF SSNded(5) THEN\n  lose(1)\nENDIF\n",
       {error(1, "'SSNded' is not a command, keyword or variable, so it's skipped. Did you mean "
                 "SSNdead?",
              "Unknown 'SSNded'")}},
      {"no close name", "xyzzy\n",
       {error(1, "'xyzzy' is not a command, keyword or variable, so it's skipped.",
              "Unknown 'xyzzy'")}},
      {"keyword suggested as spelled", "IF never THEN\nENDIF\nNEXTT\n",
       {error(3, "'NEXTT' is not a command, keyword or variable, so it's skipped. Did you mean "
                 "NEXT?",
              "Unknown 'NEXTT'")}},
      {"assignment to an unknown name", "alarm = 1\n",
       {error(1, "Assignment: 'alarm' isn't a variable. Use V0-V255, or declare it first with VAR "
                 "alarm. As written the line doesn't change any variable.",
              "Unknown 'alarm'")}},
      {"text on its own", "\"Hello there\"\n",
       {error(1, "Text on its own: \"Hello there\". Put it in a command, e.g. text(\"Hello "
                 "there\") or consol(\"Hello there\").",
              "Unknown '\"Hello there'")}},
  });
}

// A value of the wrong kind gets the command, the value as written and the kind wanted, and the
// finding says the game uses 0. It adds the effect where one follows: no wait for seconds, no
// object for an SSN. Names the game doesn't know get a game message per kind, such as Unknown FX
// or Unknown Group.
TEST(WacEngineCompile, ValuesOfTheWrongKind) {
  // One object, SSN 12, and no teleport targets, so in the SSNdead case only 13 is unknown.
  const MapSnapshot map = mapOf({{12, Category::Person, 3, 3001}}, {});
  runCases(
      {
          {"time where seconds belong", "IF elapse(9:00) THEN\nENDIF\n",
           {error(1, "elapse: '9:00' is not a seconds value. The game uses 0 instead, so it "
                     "happens straight away.",
                  "Wrong Parameter")}},
          {"text where an ssn belongs", "killSSN(\"12\")\n",
           {error(1, "killSSN: '\"12\"' is not a ssn value. The game uses 0 instead, so it acts "
                     "on no object.",
                  "Wrong Parameter")}},
          {"number where a text belongs", "text(5)\n",
           {error(1, "text: '5' is not a text value. The game uses 0 instead.",
                  "Wrong Parameter")}},
          {"value missing between commas", "SSNnearSSN(12, , 5)\n",
           {error(1, "SSNnearSSN: a value is missing or the wrong kind; the game uses 0 for it.",
                  "Wrong Parameter")}},
          {"names the game does not know",
           "fx2tgt(BOOM, 1)\nsound2tgt(\"FOO\", 1)\nammorain(NUKE)\nface(GRIN)\nforceanim(DANCE)\n"
           "Gkill(G_everyone)\nfx2tgt(SMOKE_RED, 1)\nSSNanim(12, death_bullet_head_left)\n",
           {error(1, "fx2tgt: 'BOOM' is not a fx value. The game uses 0 instead.", "Unknown FX"),
            error(2, "sound2tgt: '\"FOO\"' is not a soundset value. The game uses 0 instead.",
                  "Unknown SOUNDSET"),
            error(3, "ammorain: 'NUKE' is not a ammo value. The game uses 0 instead.",
                  "Unknown AMMO"),
            error(4, "Not a face name (NORMAL, HAPPY, SAD, SMIRK, ANGRY, SURPRISE, DISGUST, FEAR, "
                     "AGGRESSIVE).",
                  "Unknown FACE"),
            error(5, "Not one of the game's animation names.", "Unknown ANIM"),
            error(6, "Not a script group: the built-in ones are G_humans, G_blueplayers, "
                     "G_redplayers, G_ai, G_blueai, G_redai, G_emptygroup.",
                  "Unknown Group"),
            // The rule findings that follow are those of the commands that compiled.
            note(3, "ammorain works on the host's own player. On a dedicated server there is no "
                    "such player: for every player use PLOOP with SSNarea(player, N). It may "
                    "crash a dedicated server (no host player; not tested)."),
            warning(4, "face does nothing: Tideline has no face files.")}},
          {"no such object on the map", "IF SSNdead(12) OR SSNdead(13) THEN\nENDIF\n",
           {error(1, "SSNdead: there's no object 13 on this map (deleted or renumbered in Kav?). "
                     "The game finds nothing, so this SSNdead does nothing. Check the number in "
                     "Kav.",
                  "Unknown SSN")}},
          {"a variable that is not one", "inc(counter)\n",
           {error(1, "inc: 'counter' isn't a variable. Use V0-V255, or declare it first with VAR "
                     "counter. As written the line doesn't change any variable.",
                  "Unknown 'counter'")}},
      },
      &map);
}

// Each limit is reached by repeating one line past what there is room for, and only the first
// finding is compared, its line worked out from the limit. IF, DO and number space fail on lines
// kMaxIfs + 1, kMaxDoBlocks + 1 and kMaxNumbers + 1. Each text here takes 61 bytes (60 characters
// and one more), so string space fails on line kStringSpaceBytes / 61 + 1.
TEST(WacEngineCompile, InternalLimits) {
  // Joins n copies of the line: repeat("DOSEQ END\n", 2) gives two DOSEQ END lines.
  auto repeat = [](std::string_view line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line;
    return s;
  };
  std::string vars;
  // 1000 + i keeps every name the same length, name_number_1000 to name_number_1199, so each takes
  // the same buffer space and the overflow line follows from the buffer size.
  for (int i = 0; i < 200; ++i) vars += "VAR name_number_" + std::to_string(1000 + i) + "\n";
  struct Limit {
    const char* name;
    std::string script;
    F first; // the first finding
  } cases[] = {
      {"if space", repeat("IF never THEN ENDIF\n", kMaxIfs + 1),
       gameError(kMaxIfs + 1, "Out of IF space")},
      {"do space", repeat("DOSEQ END\n", kMaxDoBlocks + 1),
       gameError(kMaxDoBlocks + 1, "Out of DO space")},
      {"num space", repeat("5\n", kMaxNumbers + 1),
       gameError(kMaxNumbers + 1, "Out of num space")},
      {"string space", repeat("text(\"" + std::string(60, 'x') + "\")\n", 300),
       gameError(static_cast<int>(kStringSpaceBytes / 61 + 1), "Out of string space")},
      // 17 bytes a name ("name_number_1000" and its end).
      {"variable buffer", vars,
       gameError(static_cast<int>(kVariableBufferBytes / 17 + 1), "Over Variable Buffersize")},
      {"compile buffer", repeat("SSNarea(1, 2)\n", 5000),
       error(3687, "The script is too big (about 18 KB compiled): the rest of the file is dropped.",
             "Over Compile Buffersize")},
  };
  for (const Limit& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = checkScript(crlf(c.script));
    // An empty result fails here, before front() is read.
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front(), c.first);
  }
  // After the compile buffer is full nothing more is compiled: no Missing END
  // for a block the dropped part would have closed.
  const auto big = checkScript(crlf("IF never THEN\n" + repeat("SSNarea(1, 2)\n", 5000) + "ENDIF\n"));
  // The overflow error is the only finding: neither the compiled SSNarea lines nor the open IF add
  // any.
  ASSERT_EQ(big.size(), 1u);
  EXPECT_EQ(big[0].game, "Over Compile Buffersize");
}

// --------------------------------------------------------------- rule pass

TEST(WacEngineRules, CommandsThatDoNotDoWhatTheySay) {
  // Objects given as SSN, category and two more numbers, with teleport targets 1 and 7: SSN 12 is
  // a person, 20 a building, 30 an Other object and 55 a marker, the kinds the teleSSN cases tell
  // apart.
  const MapSnapshot map = mapOf({{12, Category::Person, 3, 3001},
                                 {20, Category::Building, 0, 5001},
                                 {30, Category::Other, 0, 1001},
                                 {55, Category::Marker, 0, 6088}},
                                {1, 7});
  // Warned for every teleSSN line, and listed before any finding about that line's values.
  const std::string teleSsn =
      "teleSSN does nothing in plain Tideline (the game moves the marker onto itself). Use "
      "teleport(group, target) for AI groups. It works with the KEEL DLL.";
  // teleSSN's second value is marker + 1000 x seconds: 3005 is marker 5 for 3 s, which the map
  // lacks, and 3000 is marker 0. 507, read the old way, is marker 7 for 5 s, hence 5007. 4001 is
  // marker 1 for 4 s: building 20 gets no note, while Other object 30 has its 4 s noted as
  // ignored. Elsewhere, a text of 63 characters passes and 64 warns, and TOD(930) and TOD(9.30)
  // are read as 9:30.
  runCases(
      {
          {"game note once per file", "music(1)\nmusic(2)\n",
           {warning(1, "music does nothing in Tideline.")}},
          {"telessn without the marker", "teleSSN(12, 3005)\n",
           {warning(1, teleSsn),
            error(1, "teleSSN(12, 3005): this map has no teleport target marker 5."),
            note(1, "teleSSN(12, 3005): only placed buildings and decorations glide. People move "
                    "at once, so the 3 s is ignored.")}},
          {"telessn marker zero", "teleSSN(20, 3000)\n",
           {warning(1, teleSsn),
            error(1, "teleSSN(20, 3000): the second number is marker (1-999) + 1000 x seconds; "
                     "marker 0 doesn't exist.")}},
          {"telessn in the old form", "teleSSN(30, 507)\n",
           {warning(1, teleSsn),
            error(1, "teleSSN(30, 507): this map has no teleport target marker 507. If you meant "
                     "the old form (marker + 100 x seconds), it is now marker + 1000 x seconds: "
                     "5007.")}},
          {"telessn of a marker", "teleSSN(55, 1)\n",
           {warning(1, teleSsn),
            note(1, "teleSSN(55, ...): 55 is a teleport target marker; as the first value it only "
                    "renumbers that marker. Nothing moves.")}},
          {"telessn of an item that glides", "teleSSN(20, 4001)\nteleSSN(30, 4001)\n",
           {warning(1, teleSsn), warning(2, teleSsn),
            note(2, "teleSSN(30, 4001): only placed buildings and decorations glide. Items move "
                    "at once, so the 4 s is ignored.")}},
          {"host player commands", "fall\nPLOOP\n  fall\n  tele(player)\nEND\ntele(Player)\n",
           {note(1, "fall works on the host's own player. On a dedicated server there is no such "
                    "player: for every player use PLOOP with SSNarea(player, N). It may crash a "
                    "dedicated server (no host player; not tested)."),
            note(6, "tele works on the host's own player. On a dedicated server there is no such "
                    "player: for every player use PLOOP with SSNarea(player, N)."),
            note(6, "tele: 'Player' outside PLOOP/GLOOP means the host's own player. On a "
                    "dedicated server there is none, so nobody is affected. To do it for every "
                    "player, put it inside PLOOP ... END.")}},
          {"long text", "text(\"" + std::string(64, 'a') + "\")\ntext(\"" + std::string(63, 'a') +
                            "\")\n",
           {warning(1, "text: text longer than 63 characters is cut off.")}},
          {"reset of an unknown if", "IF [gate] never THEN\nENDIF\nreset(gate)\nreset(gates)\n",
           {error(4, "reset(gates): there is no IF named [gates]. The game then resets the FIRST "
                     "IF in the script instead.")}},
          {"named values called like commands", "wind(5)\nhealth(100)\n",
           {warning(1, "wind(...) does nothing: Tideline has no wind command (wind is a named "
                       "value the game ignores here). Ostara offers it, but it compiles to "
                       "nothing, and no KEEL DLL adds it yet."),
            warning(2, "'health' is a value, not a command, so health(...) does nothing. To "
                       "change it write health = 1 (what the game does with it is not "
                       "verified).")}},
          {"never in a loop", "PLOOP\n  IF never THEN\n  ENDIF\nEND\n",
           {warning(2, "never inside PLOOP/GLOOP belongs to the IF, not to each player, so it "
                       "fires for the first player only. Use onptick, or psetvar/pisvar per "
                       "player.")}},
          {"times of day", "TOD(9)\nTOD(9:30)\nTOD(930)\nTOD(9.30)\nTOD(25)\nTOD(9:5)\n",
           {warning(3, "tod: 930 is not a time of day (write hours, or hours:minutes like 9:30). "
                       "Did you mean 9:30?"),
            warning(4, "tod: 9.30 is not a time of day (write hours, or hours:minutes like 9:30). "
                       "Did you mean 9:30?"),
            warning(5, "tod: 25 is not a time of day (write hours, or hours:minutes like 9:30)."),
            warning(6, "tod: 9:5 is not a time of day (write hours, or hours:minutes like 9:30).")}},
          {"player flags", "psetvar(16)\npsetvar(17)\nIF pisvar(-1) THEN\nENDIF\n",
           {warning(2, "psetvar: player flags go from 0 to 16."),
            warning(3, "pisvar: player flags go from 0 to 16.")}},
          {"colours", "sky(10, 20, 300)\nfog(200, 10, 10)\ngain(256, 0, 0)\n",
           {warning(1, "sky: colour commands are host-only in plain Tideline, and the time of day "
                       "repaints most of them every tick, so players don't see them. They work "
                       "with the KEEL DLL."),
            warning(1, "sky: colour values go from 0 to 255 (above 255 = back to the map's own)."),
            warning(2, "fog: colour commands are host-only in plain Tideline, and the time of day "
                       "repaints most of them every tick, so players don't see them. They work "
                       "with the KEEL DLL."),
            note(2, "fog: fog and horizon colours are half scale, 0-127 (127 = full)."),
            warning(3, "gain: colour values go from 0 to 255 (above 255 = back to the map's "
                       "own).")}},
          {"previous in the first if", "IF previous THEN\nENDIF\nIF chain(5) THEN\nENDIF\n",
           {warning(1, "previous in the first IF: there is no IF before it to follow.")}},
      },
      &map);
}

// Too few values warn, adding the exact form only when some values were given, and without
// brackets a short command takes the next line's first word. Extra values and lone values get one
// warning per command or value, listing every line. Only expressions with more than one operator,
// and division by a variable, are flagged. Mixing AND and OR, && and || included, is noted unless
// bracketed.
TEST(WacEngineRules, ValuesAndStatements) {
  runCases({
      {"fewer values", "SSNnearSSN(12, 14)\nIF elapse THEN\nENDIF\nsetaccuracy(12)\n",
       {warning(1, "SSNnearSSN needs 3 values (ssn, ssn, distance); only 2 given. The game uses 0 "
                   "for the missing value. The line still works. Write SSNnearSSN(12, 14, 0) to be "
                   "exact."),
        warning(2, "elapse needs 1 value (seconds); only 0 given. The game uses 0 for the missing "
                   "value. The line still works."),
        warning(4, "setaccuracy needs 3 values (ssn, number, number); only 1 given. The game uses "
                   "0 for the missing values. The line still works. Write setaccuracy(12, 0, 0) "
                   "to be exact.")}},
      {"a value taken from the next line", "setaccuracy 12 50\nkill 4\n",
       {warning(1, "setaccuracy is one value short on this line, so it took 'kill' from line 2 as "
                   "its number. Line 2 then doesn't do what it says. Give setaccuracy all its "
                   "values.")}},
      {"extra values", "elapse(1, 2)\nwin(1)\nelapse(3, 4)\nflash(1)\n",
       {warning(1, "elapse takes 1 value; the extra value after it is ignored (e.g. '2'). 2 "
                   "time(s), lines 1, 3."),
        warning(4, "flash takes 0 values; the extra value after it is ignored (e.g. '1'). 1 "
                   "time(s), lines 4.")}},
      {"values on their own", "5\nV1 = 2\nV1\n5\nresult\n",
       {warning(1, "'5' on its own does nothing. Lines 1, 4. Harmless (Ostara writes these), just "
                   "know it does nothing."),
        warning(3, "'V1' on its own does nothing. Lines 3."),
        warning(5, "'result' on its own does nothing. Lines 5."),
        note(2, "V1 is set but never used in this file.")}},
      {"else if", "IF never THEN\nELSE IF never THEN\nENDIF\nENDIF\n",
       {warning(2, "ELSE IF (two words) opens a second IF that needs its own ENDIF. Write ELSEIF "
                   "as one word.")}},
      {"arithmetic and division", "V1 = 1 + 2 * 3\nV2 = 4 / V1\nV3 = V2 % 2\nIF V3 THEN\nENDIF\n",
       {warning(1, "Arithmetic with more than one operator in an assignment is unreliable in the "
                   "game (V1 = 1 + 2 * 3 stores 1). Use one operation per line, or set/add/sub."),
        warning(2, "Dividing by a variable: if it is ever 0 the host crashes. Make sure it can't "
                   "be 0.")}},
      {"and with or", "IF never AND never OR never THEN\nENDIF\nIF (never AND never) OR never "
                      "THEN\nENDIF\nIF never && never || never THEN\nENDIF\n",
       {note(1, "AND and OR together, no brackets: the game reads them left to right, so 'a or b "
                "and c' means '(a or b) and c'. If that's what you meant, fine; otherwise add "
                "brackets."),
        note(5, "AND and OR together, no brackets: the game reads them left to right, so 'a or b "
                "and c' means '(a or b) and c'. If that's what you meant, fine; otherwise add "
                "brackets.")}},
      {"gloop group without G_", "GLOOP ai\nEND\nGLOOP G_ai\nEND\n",
       {warning(1, "GLOOP ai: write the group with G_ (G_ai); without it the word is read as a "
                   "value, not a group.")}},
      {"dornd", "DORND\n  win(1)\nNEXT\n  lose(1)\nEND\n",
       {note(1, "DORND is not random in Tideline: it goes through its sections in order, like "
                "DOSEQ. Use random(N) in an IF for randomness.")}},
  });
}

// -------------------------------------------------------------- usage pass

TEST(WacEngineUsage, VariablesAndDeclarations) {
  // A variable read but never set warns, while one set but never read, and a VAR or CHEAT never
  // used, only gets a note. A CHEAT read in an IF counts as used, and a name is quoted as first
  // spelled, v4 in lower case.
  runCases({
      {"used never set and set never used", "IF V7 > 1 THEN\n  V8 = 1\nENDIF\n",
       {warning(1, "V7 is tested/used but never set in this file, so it is always 0 (a typo?)."),
        note(2, "V8 is set but never used in this file.")}},
      {"declared and cheat names", "VAR spare\nCHEAT godmode\nCHEAT skip\nIF skip THEN\nENDIF\n",
       {note(1, "VAR spare is declared but never used."),
        note(2, "CHEAT godmode is declared but never used.")}},
      // A cheat is set by the player; commands set their first value.
      {"set by commands", "inc(V1)\nset(V2, 5)\nIF V2 THEN\nENDIF\nstore(V3)\nload(V3)\n",
       {note(1, "V1 is set but never used in this file.")}},
      {"spelled as first written", "v4 = 1\n",
       {note(1, "v4 is set but never used in this file.")}},
  });
}

// --------------------------------------------------------------- samples

TEST(WacEngine, OrderOfThePasses) {
  // Each pass lists its findings after the previous pass's, whatever the lines.
  EXPECT_EQ(checkScript(crlf("V1 = 1\nmusic(1)\nxyzzy\n\\\\ x\n")),
            (std::vector<F>{
                error(4, "\\\\ is not a comment in WAC: the words after it are read as script. Use "
                         "// for a comment."),
                error(3, "'xyzzy' is not a command, keyword or variable, so it's skipped.",
                      "Unknown 'xyzzy'"),
                error(4, "'x' is not a command, keyword or variable, so it's skipped.",
                      "Unknown 'x'"),
                warning(2, "music does nothing in Tideline."),
                note(1, "V1 is set but never used in this file."),
            }));
}

} // namespace
} // namespace kav::tools::wac
