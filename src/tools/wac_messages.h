/*
 * Holds the exact text of every finding the checker can report, grouped by pass: file, compile,
 * rules, usage. Each constant is either a fixed sentence or a template whose %s, %L and %d
 * placeholders take one argument each, from left to right, so a word that appears twice in a
 * template must be passed twice. Some constants begin with a space and have no sentence of their
 * own. They fit the trailing %s of another template, which ends its text with a %s slot for them.
 */
#pragma once
// The WAC checker's findings, word for word. In a template %s is a text or
// word, %L a word as the script spells it and %d a number; each takes the next
// argument in turn.

#include <string_view>

namespace kav::tools::wac::msg {

// --- file pass ---
inline constexpr std::string_view kEmptyFile = "The file is empty.";
// Covers a file whose lines all end in LF. kSomeLfLines covers a file with only some such lines
// and takes their count as its %d.
inline constexpr std::string_view kUnixLineEnds =
    "This file has Unix line endings (LF only). The game only counts CR as the end of a line, so "
    "the first // comment swallows the rest of the file and the script quietly does nothing. "
    "Save it with Windows (CRLF) line endings (Notepad++: Edit > EOL Conversion > Windows).";
inline constexpr std::string_view kSomeLfLines =
    "%d line(s) end with LF only (Unix style). On those lines a // comment runs on into the next "
    "line. Convert the file to Windows (CRLF) line endings.";
// The escaped literal prints as two backslashes. The trailing %s has room for a tail such as
// kBackslashesEndIfTail, whose own %s is the word that follows the backslashes.
inline constexpr std::string_view kBackslashes =
    "\\\\ is not a comment in WAC: the words after it are read as script. Use // for a "
    "comment.%s";
inline constexpr std::string_view kBackslashesEndIfTail =
    " Here the word '%s' after it is read as ENDIF and closes the block early, so the lines "
    "below it run outside the IF.";
inline constexpr std::string_view kFastNotOwnLine =
    "@fast / @endfast must be on a line of its own, at the start of a comment line. This one is "
    "ignored.";
// %d is the line where the still-open @fast block began.
inline constexpr std::string_view kFastInsideFast =
    "@fast inside the block opened on line %d: close it with // @endfast first. The DLL then "
    "runs the whole file once a second.";
inline constexpr std::string_view kFastNoNumber =
    "@fast needs a number of steps a second, 2 to 16: // @fast 4";
// The accepted range is 2 to 16, as kFastNoNumber states. %s echoes the text as written, so a
// value that is not a number at all still reads correctly here.
inline constexpr std::string_view kFastBadNumber =
    "@fast %s: the number must be 2 to 16. The DLL then ignores every block and runs the whole "
    "file once a second.";
inline constexpr std::string_view kEndFastAlone = "@endfast with no @fast before it.";
inline constexpr std::string_view kFastNotClosed =
    "@fast with no // @endfast after it. The DLL then runs the whole file once a second.";
// %s is one prepared text listing the differing numbers, not one argument per number.
inline constexpr std::string_view kFastMixedNumbers =
    "Every @fast block in a file must use the same number of steps a second (this file has %s).";
inline constexpr std::string_view kFastInSharedScript =
    "@fast blocks only work in a map's own .wac. In %s they are plain comments.";
inline constexpr std::string_view kFastNeedsDll =
    "@fast blocks need the KEEL DLL. In plain Tideline these lines are comments, so the block "
    "runs once a second like the rest.";
// All three %d take the same step count, so it is passed three times. For @fast 4 the text reads
// "steps of 1/4 s" and "past(4) = 1 s".
inline constexpr std::string_view kFastSteps =
    "@fast %d: inside the block(s), past, before, elapse, ontick, chain, previous and ticks count "
    "steps of 1/%d s, not seconds (past(%d) = 1 s). Needs the KEEL DLL on the server or host.";
inline constexpr std::string_view kRunInFast = "Don't put RUN inside a @fast block.";

// --- compile pass: explanations of a command's values ---
inline constexpr std::string_view kUnknownWord =
    "'%L' is not a command, keyword or variable, so it's skipped.%s";
inline constexpr std::string_view kDidYouMean = " Did you mean %s?";
// Three placeholders in turn: the command name, the word, and the same word again for the
// suggested VAR line.
inline constexpr std::string_view kNotAVariable =
    "%s: '%L' isn't a variable. Use V0-V255, or declare it first with VAR %L. As written the "
    "line doesn't change any variable.";
// Builds a head such as "GroupHP needs 2 values (number, number)". The third %s is the plural
// ending ("s" or empty), and the fourth is the list of parameter kind names.
inline constexpr std::string_view kFewerValuesHead = "%s needs %d value%s (%s)";
// The leading %s fits a head from kFewerValuesHead. The trailing %s fits kFewerValuesTail, which
// repeats the command and the values given.
inline constexpr std::string_view kFewerValues =
    "%s; only %d given. The game uses 0 for the missing %s%s. The line still works.%s";
inline constexpr std::string_view kFewerValuesTail = " Write %s(%s, 0) to be exact.";
// The last %s fits one of the two comma-led tails below, which say what the 0 means for this kind
// of value.
inline constexpr std::string_view kWrongKind = "%s: '%s' is not a %s value. The game uses 0 instead%s.";
inline constexpr std::string_view kWrongKindAtOnce = ", so it happens straight away";
inline constexpr std::string_view kWrongKindNoObject = ", so it acts on no object";
inline constexpr std::string_view kValueMissing =
    "%s: a value is missing or the wrong kind; the game uses 0 for it.";
inline constexpr std::string_view kTextOnItsOwn =
    "Text on its own: %s\". Put it in a command, e.g. text(%s\") or consol(%s\").";
// The first placeholder supplies the letters before "here's", so it must end in the start of that
// word, e.g. "T" gives "There's".
inline constexpr std::string_view kNoSuchSsn =
    "%shere's no object %d on this map (deleted or renumbered in Kav?). The game finds nothing, "
    "so this %s does nothing. Check the number in Kav.";

// --- rule pass ---
inline constexpr std::string_view kHostPlayer =
    "%s works on the host's own player. On a dedicated server there is no such player: for every "
    "player use PLOOP with SSNarea(player, N).%s";
inline constexpr std::string_view kHostPlayerCrash =
    " It may crash a dedicated server (no host player; not tested).";
inline constexpr std::string_view kPlayerOutsideLoop =
    "%s: '%L' outside PLOOP/GLOOP means the host's own player. On a dedicated server there is "
    "none, so nobody is affected. To do it for every player, put it inside PLOOP ... END.";
inline constexpr std::string_view kTextTooLong = "%s: text longer than 63 characters is cut off.";
// The IF name is passed twice, once for each %L.
inline constexpr std::string_view kResetNoSuchIf =
    "reset(%L): there is no IF named [%L]. The game then resets the FIRST IF in the script "
    "instead.";
inline constexpr std::string_view kWindCommand =
    "wind(...) does nothing: Tideline has no wind command (wind is a named value the game "
    "ignores here). Ostara offers it, but it compiles to nothing, and no KEEL DLL adds it yet.";
inline constexpr std::string_view kNeverInLoop =
    "never inside PLOOP/GLOOP belongs to the IF, not to each player, so it fires for the first "
    "player only. Use onptick, or psetvar/pisvar per player.";
inline constexpr std::string_view kNotATime =
    "tod: %s is not a time of day (write hours, or hours:minutes like 9:30).%s";
// Offers a corrected time from the hour as %d and the minutes as text. An input meant as 9:30
// would yield " Did you mean 9:30?".
inline constexpr std::string_view kNotATimeTail = " Did you mean %d:%s?";
// Applies to the commands flagged PF in the tables: pisvar and psetvar.
inline constexpr std::string_view kPlayerFlagRange = "%s: player flags go from 0 to 16.";
// Six arguments in turn: the command, the borrowed word, its line, the parameter kind it filled,
// that line again, and the command again.
inline constexpr std::string_view kTookNextLine =
    "%s is one value short on this line, so it took '%L' from line %d as its %s. Line %d then "
    "doesn't do what it says. Give %s all its values.";
inline constexpr std::string_view kColourHostOnly =
    "%s: colour commands are host-only in plain Tideline, and the time of day repaints most of "
    "them every tick, so players don't see them. They work with the KEEL DLL.";
// Full-scale limit, for commands flagged C. Fog and sky-fog colours flagged HC use kHalfColour's
// 0-127 instead.
inline constexpr std::string_view kColourRange =
    "%s: colour values go from 0 to 255 (above 255 = back to the map's own).";
inline constexpr std::string_view kHalfColour =
    "%s: fog and horizon colours are half scale, 0-127 (127 = full).";
inline constexpr std::string_view kTeleSsnPlain =
    "teleSSN does nothing in plain Tideline (the game moves the marker onto itself). Use "
    "teleport(group, target) for AI groups. It works with the KEEL DLL.";
// The second value packs marker + 1000 × seconds, so 2000 means marker 0 with 2 s, which is
// rejected.
inline constexpr std::string_view kTeleSsnMarkerZero =
    "teleSSN(%s, %d): the second number is marker (1-999) + 1000 x seconds; marker 0 doesn't "
    "exist.";
inline constexpr std::string_view kTeleSsnNoMarker =
    "teleSSN(%s, %d): this map has no teleport target marker %d.%s";
// %d is the rewritten value. An old 305 (marker 5, 3 s) becomes 3005.
inline constexpr std::string_view kTeleSsnOldForm =
    " If you meant the old form (marker + 100 x seconds), it is now marker + 1000 x seconds: %d.";
inline constexpr std::string_view kTeleSsnOfMarker =
    "teleSSN(%s, ...): %s is a teleport target marker; as the first value it only renumbers that "
    "marker. Nothing moves.";
// Arguments in turn: the first value, the packed number, a category word for what cannot glide,
// and the seconds that are dropped.
inline constexpr std::string_view kTeleSsnNoGlide =
    "teleSSN(%s, %d): only placed buildings and decorations glide. %s move at once, so the %d s "
    "is ignored.";
inline constexpr std::string_view kValueAsCommand =
    "'%L' is a value, not a command, so %L(...) does nothing. To change it write %L = 1 (what the "
    "game does with it is not verified).";
// Arguments in turn: the command, its value count, the plural ending, a sample of the extra value,
// how many times it happens, and the list of lines.
inline constexpr std::string_view kExtraValues =
    "%s takes %d value%s; the extra value after it is ignored (e.g. '%s'). %d time(s), lines %s.";
inline constexpr std::string_view kOnItsOwn = "'%s' on its own does nothing. Lines %s.";
// Starts with a space, and kOnItsOwn has no slot left for it, so it can only be joined on after
// that text.
inline constexpr std::string_view kOnItsOwnHarmless =
    " Harmless (Ostara writes these), just know it does nothing.";
inline constexpr std::string_view kFirstIf =
    "%s in the first IF: there is no IF before it to follow.";
inline constexpr std::string_view kElseIfTwoWords =
    "ELSE IF (two words) opens a second IF that needs its own ENDIF. Write ELSEIF as one word.";
inline constexpr std::string_view kDivideByVariable =
    "Dividing by a variable: if it is ever 0 the host crashes. Make sure it can't be 0.";
inline constexpr std::string_view kArithmetic =
    "Arithmetic with more than one operator in an assignment is unreliable in the game (V1 = 1 + "
    "2 * 3 stores 1). Use one operation per line, or set/add/sub.";
inline constexpr std::string_view kAndOrMix =
    "AND and OR together, no brackets: the game reads them left to right, so 'a or b and c' "
    "means '(a or b) and c'. If that's what you meant, fine; otherwise add brackets.";
// The second placeholder is the word as spelled, shown with the G_ prefix it lacks, e.g. GLOOP
// humans suggests G_humans.
inline constexpr std::string_view kGloopPrefix =
    "GLOOP %s: write the group with G_ (G_%L); without it the word is read as a value, not a "
    "group.";
inline constexpr std::string_view kDornd =
    "DORND is not random in Tideline: it goes through its sections in order, like DOSEQ. Use "
    "random(N) in an IF for randomness.";

// --- usage pass ---
inline constexpr std::string_view kUsedNeverSet =
    "%s is tested/used but never set in this file, so it is always 0 (a typo?).";
inline constexpr std::string_view kSetNeverUsed = "%s is set but never used in this file.";
// The first %s names what kind of thing was declared, and %L is its name as spelled.
inline constexpr std::string_view kDeclaredNeverUsed = "%s %L is declared but never used.";

} // namespace kav::tools::wac::msg
