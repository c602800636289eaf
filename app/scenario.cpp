/*
 * Turns scenario text into a list of typed commands, or into one message about the first line that
 * is wrong. parse_scenario takes the text line by line: split_words cuts a line into words, the
 * first word picks a row of the table in syntax(), the row's limits check the number of words, and
 * its parse function builds the Action. The parse functions and their helpers report a bad word by
 * throwing LineError, which parse_scenario catches and turns into a message with file, line and
 * command. Words that name a game value go through parse_var, which sorts them by form without
 * asking whether the thing named exists. Nothing here touches a running game, so a scenario can be
 * checked in full beforehand.
 */
#include "app/scenario.h"

#include "app/run_length.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

namespace app {

// These spellings go into messages and must stay the ones that op() below accepts.
const char* op_text(Op op) {
    switch (op) {
        case Op::eq:
            return "==";
        case Op::ne:
            return "!=";
        case Op::lt:
            return "<";
        case Op::le:
            return "<=";
        case Op::gt:
            return ">";
        case Op::ge:
            return ">=";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

namespace {

// '\r' counts as a space because files are read in binary mode: a line ending in "\r\n" would
// otherwise leave the '\r' stuck to its last word.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Reads a word as a finite decimal number, or gives nothing. The whole word has to be used up, so
// "1.5x" and "0x10" are texts. std::from_chars takes no leading '+', so one is removed first and
// "+5" reads as 5.
std::optional<double> to_number(std::string_view word) {
    if (word.starts_with('+')) word.remove_prefix(1);
    double value = 0.0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars accepts "inf" and "nan", so isfinite has to turn them away; "1e999" already fails
    // through ec.
    if (word.empty() || ec != std::errc{} || end != word.data() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Keeps the text beside the number, since the type of the target is known only when the command
// runs: "true" can still be matched as a text or used as 1. Case counts, so "True" has no number.
Word to_word(const std::string& text) {
    Word w{text, to_number(text)};
    if (text == "true") w.number = 1.0;
    if (text == "false") w.number = 0.0;
    return w;
}

// A failed parse of one line: the message, without FILE:LINE.
struct LineError {
    // parse_scenario puts the place and the command's name in front, so the helpers need to know
    // neither.
    std::string message;
};

using Args = std::vector<std::string>;

// The grammar of one command. min_args and max_args count the words after the command's name, both
// ends included. parse_scenario checks them before it calls parse, so a parse function may index
// the first min_args words unchecked, but has to test the size for any beyond them.
struct Syntax {
    const char* usage;  // "press NAME"
    std::function<Action(const Args&)> parse;
    std::size_t min_args;
    std::size_t max_args;
};

// Being noreturn, it can end a function that has a result without a return after it.
[[noreturn]] void fail(std::string message) { throw LineError{std::move(message)}; }

// `what` tells the reader of the message which of the line's words was meant.
double number(const std::string& word, const char* what) {
    auto v = to_number(word);
    if (!v) fail("\"" + word + "\" is not a number (" + what + ")");
    return *v;
}

// The range is tested while the value is still a double, because converting a double beyond
// float's range is undefined. "1e39" is refused here, as float ends near 3.4e38.
float real(const std::string& word, const char* what) {
    double v = number(word, what);
    if (std::fabs(v) > std::numeric_limits<float>::max()) fail("\"" + word + "\" is out of range (" + what + ")");
    return static_cast<float>(v);
}

// T sets the range as well as the type. For std::uint32_t, "-1" fails because from_chars takes no
// minus sign for unsigned types, and "4294967296" fails as out of range. "3.0" fails because ".0"
// is left over.
template <typename T>
T whole(const std::string& word, const char* what) {
    std::string_view w = word;
    if (w.starts_with('+')) w.remove_prefix(1);
    T value{};
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
    if (w.empty() || ec != std::errc{} || end != w.data() + w.size())
        fail("\"" + word + "\" is not a whole number (" + what + ")");
    return value;
}

double at_least_zero(const std::string& word, const char* what) {
    double v = number(word, what);
    if (v < 0) fail("\"" + word + "\" is negative (" + what + ")");
    return v;
}

// A length of game time: from 0 to a year.
double game_seconds(const std::string& word, const char* what) {
    double v = at_least_zero(word, what);
    // Exactly one year passes. The message spells the limit out, so a change to max_run_seconds
    // needs a change to this text. The runner checks the sum over all commands as well.
    if (v > max_run_seconds) fail("\"" + word + "\" is past a year of game time (" + what + "; at most 31536000)");
    return v;
}

// Compares whole words, so "<" and "<=" may stand in either order in the list.
Op op(const std::string& word) {
    static const std::pair<const char*, Op> ops[] = {{"==", Op::eq}, {"!=", Op::ne}, {"<", Op::lt},
                                                     {"<=", Op::le}, {">", Op::gt},  {">=", Op::ge}};
    for (auto& [text, o] : ops)
        if (word == text) return o;
    fail("\"" + word + "\" is not a comparison; write one of == != < <= > >=");
}

// Turns parse_var's result and error string into the LineError that the other helpers throw.
Var var(const std::string& word) {
    Var v;
    std::string error;
    if (!parse_var(word, v, error)) fail(error);
    return v;
}

// Picks the value whose name equals the word, case included. When none does, the loop has gathered
// the names on its way, so the message ends like "write down or move or up". T has to be given at
// the call, as it cannot be deduced from a nested braced list.
template <typename T>
T choice(const std::string& word, std::initializer_list<std::pair<const char*, T>> options) {
    std::string known;
    for (auto& [text, value] : options) {
        if (word == text) return value;
        known += (known.empty() ? "" : " or ") + std::string(text);
    }
    fail("\"" + word + "\" is not one of the choices; write " + known);
}

// Reads three words in a row. The caller makes sure that a[from + 2] exists.
engine::Vec3 point(const Args& a, std::size_t from, const char* what) {
    return {real(a[from], what), real(a[from + 1], what), real(a[from + 2], what)};
}

// The first word selects the form; a line that matches no keyword is taken as VAR OP VALUE. The
// table admits 2 to 6 words for all forms together, so each form checks its own count through
// `need` before it reads further.
Action parse_expect(const Args& a) {
    const std::string& first = a[0];
    auto need = [&](std::size_t n, const char* usage) {
        if (a.size() != n) fail(std::string("wrong number of words; write: ") + usage);
    };
    // `screen` is a keyword and a VAR. "expect screen Menu" has two words and stops here, while
    // "expect screen != Menu" has three and goes on to the comparison below.
    if (first == "screen" && a.size() == 2) return cmd::ExpectScreen{a[1]};
    if (first == "active" || first == "inactive") {
        need(2, "expect active NAME / expect inactive NAME");
        return cmd::ExpectActive{a[1], first == "active"};
    }
    if (first == "prefs") {
        need(3, "expect prefs KEY VALUE");
        return cmd::ExpectPrefs{a[1], number(a[2], "the stored value")};
    }
    if (first == "noprefs") {
        need(2, "expect noprefs KEY");
        return cmd::ExpectNoPrefs{a[1]};
    }
    if (first == "log" || first == "nolog") {
        need(2, "expect log TEXT / expect nolog TEXT (quote a text with spaces)");
        return cmd::ExpectLog{a[1], first == "log"};
    }
    if (first == "near") {
        need(6, "expect near NAME X Y Z D");
        return cmd::ExpectNear{a[1], point(a, 2, "a coordinate"), at_least_zero(a[5], "the distance")};
    }
    if (first == "travelled") {
        need(4, "expect travelled NAME OP D");
        return cmd::ExpectTravelled{a[1], op(a[2]), at_least_zero(a[3], "the distance")};
    }
    need(3, "expect VAR OP VALUE (or expect screen|active|inactive|prefs|noprefs|log|nolog|near|travelled ...)");
    cmd::ExpectCompare e{var(a[0]), op(a[1]), to_word(a[2])};
    // An order needs a number on the right, which can be told without the game: "expect time <
    // soon" is refused here, "expect time < 5" is not. Whether the VAR itself holds a number shows
    // only when the command runs.
    if (e.op != Op::eq && e.op != Op::ne && !e.value.number)
        fail(std::string(op_text(e.op)) + " compares numbers; \"" + a[2] +
             "\" is not one (texts compare with == and !=)");
    return e;
}

// `fail` exists for interstitials and `reward` for rewarded adverts. The wrong pair, such as "ad
// interstitial reward", matches no branch and gets the closing message.
Action parse_ad(const Args& a) {
    auto kind = choice<engine::AdKind>(
        a[0], {{"interstitial", engine::AdKind::interstitial}, {"rewarded", engine::AdKind::rewarded}});
    const std::string& what = a[1];
    auto need = [&](std::size_t n, const char* usage) {
        if (a.size() != n) fail(std::string("wrong number of words; write: ") + usage);
    };
    if (what == "load") {
        need(2, "ad interstitial|rewarded load");
        return cmd::AdLoad{kind};
    }
    if (what == "close") {
        need(2, "ad interstitial|rewarded close");
        return cmd::AdClose{kind};
    }
    if (what == "fail" && kind == engine::AdKind::interstitial) {
        need(3, "ad interstitial fail TEXT");
        return cmd::AdFail{a[2]};
    }
    if (what == "reward" && kind == engine::AdKind::rewarded) {
        need(2, "ad rewarded reward");
        return cmd::AdReward{};
    }
    fail("\"ad " + a[0] + " " + what +
         "\" is not an advert command; write ad interstitial load|fail TEXT|close "
         "or ad rewarded load|reward|close");
}

// Tells a point from a name by the number of words and the first word. "goto 1 2 3 30" is a point
// with its timeout at index 3; "goto Door 30" is a name with its timeout at index 1. With two
// words the first is a name even if it looks like a number. Without a timeout the default in
// cmd::Goto stays.
Action parse_goto(const Args& a) {
    cmd::Goto g;
    std::size_t timeout_at = 0;
    if (a.size() >= 3 && to_number(a[0])) {
        g.point = point(a, 0, "a coordinate");
        timeout_at = 3;
    } else if (a.size() <= 2) {
        g.object = a[0];
        timeout_at = 1;
    } else {
        fail("wrong number of words; write: goto NAME [TIMEOUT] or goto X Y Z [TIMEOUT]");
    }
    if (a.size() > timeout_at) {
        g.timeout = game_seconds(a[timeout_at], "the timeout in seconds");
        // game_seconds lets 0 through, but a walk with no time would end as a failure before its
        // first frame.
        if (g.timeout <= 0) fail("the timeout must be more than 0 seconds");
    }
    return g;
}

// The table of commands, built at the first call and shared by later ones. Its order is the order
// of names in the "unknown command" message. A new command needs a row here, a struct in Action
// and an operator() in the runner, where std::visit will not compile without one.
const std::vector<std::pair<std::string, Syntax>>& syntax() {
    using P = engine::PointerEvent::Kind;
    static const std::vector<std::pair<std::string, Syntax>> table = {
        {"seed",
         {"seed N", [](const Args& a) -> Action { return cmd::Seed{whole<std::uint32_t>(a[0], "the seed")}; }, 1, 1}},
        {"prefs",
         {"prefs clear / prefs set KEY VALUE",
          [](const Args& a) -> Action {
              // Word and count are tested together, since the table admits one to three words;
              // "prefs set KEY" falls through to the message at the end.
              if (a[0] == "clear" && a.size() == 1) return cmd::PrefsClear{};
              if (a[0] == "set" && a.size() == 3) {
                  cmd::PrefsSet p{a[1], std::nullopt, 0.0f};
                  // The '.' decides the stored type: "5" becomes an integer and "5.0" a float.
                  // "1e3" has no '.' and is refused, because reading a whole number stops at the
                  // 'e'.
                  if (a[2].find('.') == std::string::npos)
                      p.whole = whole<std::int32_t>(a[2], "an integer, since it has no '.'");
                  else
                      p.real = real(a[2], "a float, since it has a '.'");
                  return p;
              }
              fail("wrong words; write: prefs clear / prefs set KEY VALUE");
          },
          1, 3}},
        {"platform",
         {"platform linux|android",
          [](const Args& a) -> Action {
              return cmd::SetPlatform{choice<engine::Platform>(
                  a[0], {{"linux", engine::Platform::linux_desktop}, {"android", engine::Platform::android}})};
          },
          1, 1}},
        {"start", {"start SCREEN", [](const Args& a) -> Action { return cmd::Start{a[0]}; }, 1, 1}},
        {"wait", {"wait S", [](const Args& a) -> Action { return cmd::Wait{game_seconds(a[0], "seconds")}; }, 1, 1}},
        {"frames",
         {"frames N",
          [](const Args& a) -> Action {
              auto n = whole<std::int64_t>(a[0], "the number of frames");
              if (n < 0) fail("the number of frames is negative");
              // The frame rate is not known here, so this bound uses the highest one: 31,536,000 s
              // at 1000 frames a second is 31,536,000,000 frames. The runner later applies the
              // real frame time.
              if (static_cast<double>(n) > max_run_seconds * max_fps)
                  fail("\"" + a[0] + "\" frames are past a year of game time at any frame rate");
              return cmd::Frames{n};
          },
          1, 1}},
        {"step",
         {"step S",
          [](const Args& a) -> Action {
              const double s = number(a[0], "the frame's seconds");
              if (!(s >= 0.0 && s <= 1.0)) fail("a frame lasts from 0 to 1 second, not " + a[0]);
              return cmd::Step{s};
          },
          1, 1}},
        {"press", {"press NAME", [](const Args& a) -> Action { return cmd::Press{a[0]}; }, 1, 1}},
        {"tap",
         {"tap X Y",
          [](const Args& a) -> Action {
              return cmd::Tap{{real(a[0], "x in reference pixels"), real(a[1], "y in reference pixels")}};
          },
          2, 2}},
        {"touch",
         {"touch down|move|up ID X Y",
          [](const Args& a) -> Action {
              auto kind = choice<P>(a[0], {{"down", P::down}, {"move", P::move}, {"up", P::up}});
              int id = whole<int>(a[1], "the finger id");
              // -1 is the id under which the runner sends the mouse, so a finger must not use it.
              if (id < 0) fail("the finger id is negative; fingers count from 0");
              return cmd::Touch{kind, id, {real(a[2], "x in reference pixels"), real(a[3], "y in reference pixels")}};
          },
          4, 4}},
        {"mouse",
         {"mouse down|move|up X Y",
          [](const Args& a) -> Action {
              auto kind = choice<P>(a[0], {{"down", P::down}, {"move", P::move}, {"up", P::up}});
              return cmd::Mouse{kind, {real(a[1], "x in reference pixels"), real(a[2], "y in reference pixels")}};
          },
          3, 3}},
        {"motion",
         {"motion DX DY",
          [](const Args& a) -> Action {
              return cmd::Motion{{real(a[0], "dx in canvas pixels"), real(a[1], "dy in canvas pixels")}};
          },
          2, 2}},
        {"pad",
         {"pad left_x|left_y|right_x|right_y VALUE",
          [](const Args& a) -> Action {
              using A = engine::GamepadAxis;
              auto axis = choice<A>(
                  a[0], {{"left_x", A::left_x}, {"left_y", A::left_y}, {"right_x", A::right_x}, {"right_y", A::right_y}});
              return cmd::Pad{axis, real(a[1], "the stick's value")};
          },
          2, 2}},
        {"stick",
         {"stick X Y",
          [](const Args& a) -> Action {
              engine::Vec2 v{real(a[0], "x from -1 to 1"), real(a[1], "y from -1 to 1")};
              // Each axis is checked by itself, so the corner 1 1 is accepted.
              if (std::fabs(v.x) > 1 || std::fabs(v.y) > 1) fail("the stick goes from -1 to 1 on each axis");
              return cmd::Stick{v};
          },
          2, 2}},
        {"look",
         {"look DX DY",
          [](const Args& a) -> Action {
              return cmd::Look{{real(a[0], "dx in pixels"), real(a[1], "dy in pixels")}};
          },
          2, 2}},
        {"key",
         {"key NAME down|up",
          [](const Args& a) -> Action {
              std::string key = a[0];
              // Lower case makes "key W down" and "key w down" the same key. The cast to unsigned
              // char is needed because std::tolower is undefined for negative char values.
              for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
              return cmd::Key{key, choice<bool>(a[1], {{"down", true}, {"up", false}})};
          },
          2, 2}},
        {"slider",
         {"slider NAME VALUE",
          [](const Args& a) -> Action {
              return cmd::SetSlider{a[0], real(a[1], "the slider's value")};
          },
          2, 2}},
        {"toggle",
         {"toggle NAME on|off",
          [](const Args& a) -> Action {
              return cmd::SetToggle{a[0], choice<bool>(a[1], {{"on", true}, {"off", false}})};
          },
          2, 2}},
        {"set",
         {"set VAR VALUE",
          [](const Args& a) -> Action {
              return cmd::Set{var(a[0]), to_word(a[1])};
          },
          2, 2}},
        {"place",
         {"place NAME X Y Z [YAW]",
          [](const Args& a) -> Action {
              cmd::Place p{a[0], point(a, 1, "a coordinate"), std::nullopt};
              // Without the fifth word yaw stays empty, which leaves the object's rotation as it
              // is.
              if (a.size() == 5) p.yaw = real(a[4], "the yaw in degrees");
              return p;
          },
          4, 5}},
        {"mark", {"mark NAME", [](const Args& a) -> Action { return cmd::Mark{a[0]}; }, 1, 1}},
        {"goto", {"goto NAME [TIMEOUT] / goto X Y Z [TIMEOUT]", parse_goto, 1, 4}},
        {"ads",
         {"ads auto|manual",
          [](const Args& a) -> Action {
              // The value is the `manual` flag, hence false for "auto".
              return cmd::AdsMode{choice<bool>(a[0], {{"auto", false}, {"manual", true}})};
          },
          1, 1}},
        {"ad", {"ad interstitial|rewarded load|fail TEXT|reward|close", parse_ad, 2, 3}},
        {"watch", {"watch VAR", [](const Args& a) -> Action { return cmd::Watch{var(a[0])}; }, 1, 1}},
        {"print",
         {"print VAR ...",
          [](const Args& a) -> Action {
              cmd::Print p;
              // One VAR that cannot be parsed refuses the whole line, as var() throws.
              for (const auto& w : a) p.vars.push_back(var(w));
              return p;
          },
          1, std::numeric_limits<std::size_t>::max()}},
        {"expect", {"expect ...", parse_expect, 2, 6}},
        {"screenshot", {"screenshot FILE", [](const Args& a) -> Action { return cmd::Screenshot{a[0]}; }, 1, 1}},
    };
    return table;
}

std::string command_names() {
    std::string s;
    for (const auto& [name, syn] : syntax()) s += (s.empty() ? "" : ", ") + name;
    return s;
}

// Where the line's content ends (its comment, if any, starts there).
std::size_t content_end(const std::string& line) {
    // Follows quotes so that a '#' between them is text: `expect log "a # b"` has no comment.
    // After a closing quote at_word_start is still false, so in `"a"#b` the '#' is content too,
    // and split_words then reports the missing space.
    bool quoted = false, at_word_start = true;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            // Steps over the character after a backslash, so that an escaped quote does not end
            // the quoted part. split_words has to agree on where a quote closes.
            if (c == '\\' && i + 1 < line.size())
                ++i;
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (c == '#' && at_word_start) return i;
        if (c == '"') quoted = true;
        at_word_start = is_space(c);
    }
    return line.size();
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

// `words` is emptied first; on failure it holds the words before the bad one. A quoted "" gives an
// empty word, which counts as an argument. `error` is written only on failure.
bool split_words(const std::string& line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    const std::size_t end = content_end(line);
    std::size_t i = 0;
    while (i < end) {
        if (is_space(line[i])) {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < end) {
                char c = line[i];
                if (c == '\\' && i + 1 < end && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    word += line[i + 1];
                    i += 2;
                    continue;
                }
                ++i;
                if (c == '"') {
                    closed = true;
                    break;
                }
                word += c;
            }
            if (!closed) {
                error = "a quote is not closed";
                return false;
            }
            // Without this, "a"b would quietly become two words.
            if (i < end && !is_space(line[i])) {
                error = "a quoted word must end at a space or the end of the line";
                return false;
            }
        } else {
            while (i < end && !is_space(line[i])) {
                if (line[i] == '"') {
                    error = "a quote inside a word; quote the whole word";
                    return false;
                }
                word += line[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return true;
}

// Tries the forms in a fixed order: whole fixed names, then '#', then the last dot. The fixed
// names must come first, or "links.last" would be split into an object and a property. On failure
// `var` may be half filled and should not be used.
bool parse_var(const std::string& word, Var& var, std::string& error) {
    using K = Var::Kind;
    static const std::pair<const char*, K> fixed[] = {
        {"screen", K::screen},
        {"time", K::time},
        {"frame", K::frame},
        {"listener.volume", K::listener_volume},
        {"ambient", K::ambient},
        {"ads.initialized", K::ads_initialized},
        {"ads.interstitial.requests", K::ads_interstitial_requests},
        {"ads.interstitial.shows", K::ads_interstitial_shows},
        {"ads.rewarded.requests", K::ads_rewarded_requests},
        {"ads.rewarded.shows", K::ads_rewarded_shows},
        {"links.opened", K::links_opened},
        {"links.last", K::links_last},
        {"caption", K::caption},
        {"advert", K::advert},
    };
    // Clears what a reused Var held before.
    var = Var{};
    var.text = word;
    for (auto& [name, kind] : fixed)
        if (word == name) {
            var.kind = kind;
            return true;
        }
    // Fills both sides and fails when one is empty, as in "#field" or "Door.".
    auto split = [&](std::size_t at, K kind) {
        var.kind = kind;
        var.left = word.substr(0, at);
        var.right = word.substr(at + 1);
        return !var.left.empty() && !var.right.empty();
    };
    if (auto hash = word.find('#'); hash != std::string::npos) {
        // A second '#' is refused. A word with a '#' is never tried as a dotted name, so the dot
        // in "a.b#c" belongs to the left side.
        if (word.find('#', hash + 1) == std::string::npos && split(hash, K::field)) return true;
        error = "\"" + word + "\" is not Class#field";
        return false;
    }
    // Splitting at the last dot lets an object's name hold dots: "Door.001.x" gives "Door.001" and
    // "x".
    if (auto dot = word.rfind('.'); dot != std::string::npos && split(dot, K::dotted)) return true;
    error = "\"" + word +
            "\" names nothing; write Class.name, Class#field, NAME.property, or one of "
            "screen, time, frame, listener.volume, ambient, ads.initialized, ads.interstitial.requests, "
            "ads.interstitial.shows, ads.rewarded.requests, ads.rewarded.shows, links.opened, links.last";
    return false;
}

// On an error the commands parsed before it stay in the result, so callers must ask ok() before
// they use them. Empty text is good and gives no commands.
ParsedScenario parse_scenario(const std::string& text, const std::string& file) {
    ParsedScenario result;
    result.scenario.file = file;
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> words;
    // Counts every line from 1, blank ones and comments included, to match what an editor shows.
    for (int number = 1; std::getline(in, line); ++number) {
        auto where = [&] { return file + ":" + std::to_string(number) + ": "; };
        std::string error;
        if (!split_words(line, words, error)) {
            result.error = where() + error;
            return result;
        }
        if (words.empty()) continue;
        const auto& table = syntax();
        auto it = std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.first == words[0]; });
        if (it == table.end()) {
            result.error = where() + "unknown command \"" + words[0] + "\"; commands: " + command_names();
            return result;
        }
        const Syntax& syn = it->second;
        Args args(words.begin() + 1, words.end());
        // Has to come before parse, which indexes its arguments on the strength of this check.
        if (args.size() < syn.min_args || args.size() > syn.max_args) {
            result.error = where() + "wrong number of words; write: " + syn.usage;
            return result;
        }
        try {
            result.scenario.commands.push_back(
                Command{number, trimmed(std::string_view(line).substr(0, content_end(line))), syn.parse(args)});
        } catch (const LineError& e) {
            result.error = where() + words[0] + ": " + e.message;
            return result;
        }
    }
    return result;
}

ParsedScenario load_scenario_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ParsedScenario r;
        r.error = path + ": cannot read the scenario";
        return r;
    }
    std::ostringstream text;
    // An empty file makes this insertion set the stream's fail state, but text.str() is still
    // empty and parses as a scenario without commands.
    text << in.rdbuf();
    return parse_scenario(text.str(), path);
}

bool takes_screenshots(const Scenario& scenario) {
    return std::any_of(scenario.commands.begin(), scenario.commands.end(),
                       [](const Command& c) { return std::holds_alternative<cmd::Screenshot>(c.action); });
}

}  // namespace app
