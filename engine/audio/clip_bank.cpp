/*
 * Turns the text of a clips file into checked recipes, and recipes into samples at a given rate.
 * The parsing helpers report a bad value by throwing; each level on the way out, the key and then
 * the layer, puts its own place in front of the message, and ClipBank::parse turns the result into
 * error text and a null bank. Loaded banks are kept by path and synthesised clips by rate, so both
 * kinds of work are done once. The synthesised clips point into the bank's own recipes, so they
 * are good only while that bank lives.
 */
#include "engine/audio/clip_bank.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/audio/synth.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Thrown inside the parser only; becomes the error text.
struct RecipeError {
    std::string message;
};

// Being noreturn lets functions that return a value, such as wave_named, end in a refusal with no
// return after it.
[[noreturn]] void refuse(const std::string& what) { throw RecipeError{what}; }

// Long values are cut to 37 bytes plus three dots, 40 in all, so that a whole layer or list does
// not flood the message.
std::string shown(const json& j) {
    std::string s = j.dump();
    return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// `min` itself is accepted unless `above` is set. The checks run on the float, not on the number
// as written: 1e39 is valid JSON but becomes infinite and is refused, and 1e-60 becomes 0, which
// positive() refuses.
float number(const json& j, const char* expected, float min = -INFINITY, bool above = false) {
    if (!j.is_number()) refuse(std::string("expected ") + expected + ", found " + shown(j));
    const float v = j.get<float>();
    if (!std::isfinite(v) || v < min || (above && v == min))
        refuse(std::string("expected ") + expected + ", found " + shown(j));
    return v;
}

float positive(const json& j, const char* expected) { return number(j, expected, 0.0f, true); }
float at_least_zero(const json& j, const char* expected) { return number(j, expected, 0.0f); }

// A single number gives equal ends, so moves() is false: 800 becomes {800, 800, over}, while [72,
// 40] becomes {72, 40, over}. An `over` of 0 is passed on as it is and stands for the layer's
// span.
Sweep sweep(const json& j, float over, const char* expected) {
    if (j.is_array()) {
        if (j.size() != 2) refuse(std::string("expected ") + expected + ", found " + shown(j));
        return {positive(j[0], expected), positive(j[1], expected), over};
    }
    const float v = positive(j, expected);
    return {v, v, over};
}

Modulation modulation(const json& j) {
    const char* expected = "[rate in Hz, depth] of 0 or more";
    if (!j.is_array() || j.size() != 2) refuse(std::string("expected ") + expected + ", found " + shown(j));
    return {at_least_zero(j[0], expected), at_least_zero(j[1], expected)};
}

LayerRecipe::Wave wave_named(const json& j) {
    static const std::pair<const char*, LayerRecipe::Wave> waves[] = {
        {"sine", LayerRecipe::Wave::sine},   {"triangle", LayerRecipe::Wave::triangle},
        {"saw", LayerRecipe::Wave::saw},     {"square", LayerRecipe::Wave::square},
        {"noise", LayerRecipe::Wave::noise}, {"brown", LayerRecipe::Wave::brown},
        {"crackle", LayerRecipe::Wave::crackle}};
    if (j.is_string())
        for (const auto& [name, wave] : waves)
            if (j.get<std::string>() == name) return wave;
    refuse("expected sine, triangle, saw, square, noise, brown or crackle, found " + shown(j));
}

// Each key of an object once, by a table, so that an unknown key is refused with the list.
using KeyReader = std::function<void(const json&)>;
// Readers run in the order of the object's keys, which nlohmann::json keeps sorted by name, not in
// the order of the table. A reader therefore can't count on another key having been read: "freq"
// comes before "glide", and "lowpass" before "sweep". The argument must be an object, which the
// callers check first, because it.key() throws an error of another type on anything else.
void read_keys(const json& object, const std::vector<std::pair<const char*, KeyReader>>& keys) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const auto& [name, read] : keys)
            if (it.key() == name) {
                known = true;
                try {
                    read(it.value());
                } catch (RecipeError& e) {
                    // Thrown anew with the key in front, so the message grows from the inside out.
                    refuse("\"" + it.key() + "\": " + e.message);
                }
            }
        if (!known) {
            std::string list;
            for (const auto& k : keys) list += (list.empty() ? "" : ", ") + std::string(k.first);
            refuse("unknown key \"" + it.key() + "\"; expected " + list);
        }
    }
}

// Reads one layer in two passes: the table fills what stands alone and sets aside what depends on
// other keys, then the code below it combines those. `clip_length` serves only to check the
// onsets.
LayerRecipe layer(const json& j, float clip_length) {
    if (!j.is_object()) refuse("expected a layer object, found " + shown(j));
    if (!j.contains("wave")) refuse("a layer without \"wave\"");
    LayerRecipe l;
    // Zero means "not given" for `every`, `glide` and `sweep_over`, since positive() refuses a
    // written 0.
    float at = 0.0f, every = 0.0f, glide = 0.0f, sweep_over = 0.0f;
    int count = 1;
    // Values that depend on others ("glide", "sweep") are applied after the table.
    std::optional<json> freq, lowpass, highpass;
    read_keys(j, {
        {"wave", [&](const json& v) { l.wave = wave_named(v); }},
        {"freq", [&](const json& v) { freq = v; }},
        {"glide", [&](const json& v) { glide = positive(v, "seconds above 0"); }},
        {"partials", [&](const json& v) {
             if (!v.is_array() || v.empty()) refuse("expected a list of [ratio, gain], found " + shown(v));
             for (const json& p : v) {
                 if (!p.is_array() || p.size() != 2) refuse("expected [ratio, gain], found " + shown(p));
                 l.partials.emplace_back(positive(p[0], "a ratio above 0"), number(p[1], "a gain"));
             }
         }},
        {"density", [&](const json& v) { l.density = positive(v, "clicks a second above 0"); }},
        {"at", [&](const json& v) { at = at_least_zero(v, "seconds of 0 or more"); }},
        {"every", [&](const json& v) { every = positive(v, "seconds above 0"); }},
        {"count", [&](const json& v) {
             // The type is tested first, so 2.0 is refused even though its value is whole. A count
             // of at least 1 also ensures that the list of onsets built below is not empty.
             if (!v.is_number_integer() || v.get<int>() < 1) refuse("expected a whole number of 1 or more, found " + shown(v));
             count = v.get<int>();
         }},
        {"attack", [&](const json& v) { l.attack = at_least_zero(v, "seconds of 0 or more"); }},
        {"hold", [&](const json& v) { l.hold = at_least_zero(v, "seconds of 0 or more"); }},
        {"decay", [&](const json& v) { l.decay = positive(v, "seconds above 0"); }},
        {"duration", [&](const json& v) { l.duration = positive(v, "seconds above 0"); }},
        {"release", [&](const json& v) { l.release = at_least_zero(v, "seconds of 0 or more"); }},
        {"gain", [&](const json& v) { l.gain = number(v, "a gain"); }},
        {"vary", [&](const json& v) {
             l.vary = at_least_zero(v, "a fraction from 0 to 1");
             // The lower limit is already checked by at_least_zero; only the upper one is left.
             if (l.vary > 1.0f) refuse("expected a fraction from 0 to 1, found " + shown(v));
         }},
        {"vibrato", [&](const json& v) { l.vibrato = modulation(v); }},
        {"wobble", [&](const json& v) { l.wobble = modulation(v); }},
        {"tremolo", [&](const json& v) { l.tremolo = modulation(v); }},
        {"lowpass", [&](const json& v) { lowpass = v; }},
        {"highpass", [&](const json& v) { highpass = v; }},
        {"sweep", [&](const json& v) { sweep_over = positive(v, "seconds above 0"); }},
        {"bandpass", [&](const json& v) {
             const char* expected = "[centre in Hz, Q] above 0";
             if (!v.is_array() || v.size() != 2) refuse(std::string("expected ") + expected + ", found " + shown(v));
             l.bandpass = std::make_pair(positive(v[0], expected), positive(v[1], expected));
         }},
    });
    // These values are converted after read_keys has returned, so its catch can't name the key any
    // more. This wrapper adds the name in the same form.
    auto keyed = [](const char* key, auto read) {
        try {
            return read();
        } catch (RecipeError& e) {
            refuse("\"" + std::string(key) + "\": " + e.message);
        }
    };
    if (freq) l.freq = keyed("freq", [&] { return sweep(*freq, glide, "Hz above 0, or [from, to]"); });
    // Both filters share the one "sweep" time, whichever of them move.
    if (lowpass) l.lowpass = keyed("lowpass", [&] { return sweep(*lowpass, sweep_over, "Hz above 0, or [from, to]"); });
    if (highpass)
        l.highpass = keyed("highpass", [&] { return sweep(*highpass, sweep_over, "Hz above 0, or [from, to]"); });
    // Without "every" all the onsets would fall on the same moment.
    if (count > 1 && every == 0.0f) refuse("\"count\": repeated onsets need \"every\"");
    // A new LayerRecipe already holds one onset at 0, which would otherwise sound besides the
    // written ones.
    l.onsets.clear();
    // With at 0.05, every 0.6 and count 2 this gives 0.05 and 0.65. Multiplying, rather than
    // adding step by step, keeps rounding from building up over many onsets.
    for (int i = 0; i < count; ++i) l.onsets.push_back(at + every * static_cast<float>(i));
    // Onsets never fall, so testing the last covers them all. In a clip of 1.2 s the 0.65 above
    // passes, while a count of 3 would reach 1.25 and be refused; an onset exactly at the end is
    // refused too.
    if (l.onsets.back() >= clip_length)
        refuse("\"at\": the last onset (" + std::to_string(l.onsets.back()) + " s) is past the clip's end");
    return l;
}

ClipRecipe clip(const std::string& name, const json& j) {
    if (!j.is_object()) refuse("expected a clip object, found " + shown(j));
    ClipRecipe c;
    c.name = name;
    // Tested before the lookup below, because operator[] on a const json must not be given a key
    // that is absent.
    if (!j.contains("length")) refuse("a clip without \"length\"");
    // Read ahead of the table because each layer is checked against it.
    c.length = positive(j["length"], "seconds above 0");
    const json* layers = nullptr;
    read_keys(j, {
        {"length", [](const json&) {}},
        {"gain", [&](const json& v) { c.gain = number(v, "a gain"); }},
        {"loops", [&](const json& v) {
             if (!v.is_boolean()) refuse("expected true or false, found " + shown(v));
             c.loops = v.get<bool>();
         }},
        {"caption", [&](const json& v) {
             if (!v.is_string()) refuse("expected a text, found " + shown(v));
             c.caption = v.get<std::string>();
         }},
        {"layers", [&](const json& v) {
             if (!v.is_array() || v.empty()) refuse("expected a list of layers, found " + shown(v));
             // Points into the caller's document, which outlives this call, so the list is not
             // copied.
             layers = &v;
         }},
    });
    if (!layers) refuse("a clip without \"layers\"");
    for (std::size_t i = 0; i < layers->size(); ++i) {
        try {
            c.layers.push_back(layer((*layers)[i], c.length));
        } catch (RecipeError& e) {
            // Layers are counted from 1 in messages: index 1 is reported as "layer 2".
            refuse("layer " + std::to_string(i + 1) + ", " + e.message);
        }
    }
    return c;
}

}  // namespace

// Stops at the first refusal and drops the half-filled bank, so a caller gets a whole bank or
// null. `error` may be null, and is left untouched on success.
std::shared_ptr<const ClipBank> ClipBank::parse(const std::string& text, const std::string& file, std::string* error) {
    const std::string where = "audio: \"" + file + "\"";
    json doc;
    try {
        doc = json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (json::parse_error& e) {
        if (error) *error = where + ": not valid JSON (" + e.what() + ")";
        return nullptr;
    }
    auto bank = std::make_shared<ClipBank>();
    // Declared outside the try so that the handler can read it. It stays empty until the first
    // clip is reached, so errors at the top level name no clip.
    std::string clip_name;
    try {
        if (!doc.is_object()) refuse("expected an object with \"clips\"");
        const json* clips = nullptr;
        read_keys(doc, {
            {"caption_hold", [&](const json& v) { bank->caption_hold = at_least_zero(v, "seconds of 0 or more"); }},
            {"clips", [&](const json& v) {
                 if (!v.is_object()) refuse("expected an object of clips by name, found " + shown(v));
                 clips = &v;
             }},
        });
        if (!clips) refuse("no \"clips\"");
        // Clips come sorted by name, not in the order of the file, and that becomes the order of
        // recipes(), names() and the synthesised clips.
        for (auto it = clips->begin(); it != clips->end(); ++it) {
            clip_name = it.key();
            bank->recipes_.push_back(clip(it.key(), it.value()));
        }
    } catch (RecipeError& e) {
        if (error) *error = where + (clip_name.empty() ? "" : ", clip \"" + clip_name + "\"") + ": " + e.message;
        return nullptr;
    }
    return bank;
}

// Only successes are kept, so a path that failed is read again on the next call. A hit returns the
// same bank without looking at the file, so later edits to it are not seen. The key is the path as
// spelled, and nothing locks the map.
std::shared_ptr<const ClipBank> ClipBank::load(const std::string& path, std::string* error) {
    static std::map<std::string, std::shared_ptr<const ClipBank>> loaded;
    if (auto it = loaded.find(path); it != loaded.end()) return it->second;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "audio: \"" + path + "\": cannot be read";
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto bank = parse(text.str(), path, error);
    if (bank) loaded[path] = bank;
    return bank;
}

// The pointer leads into recipes_ and is good as long as the bank is.
const ClipRecipe* ClipBank::find(std::string_view name) const {
    for (const ClipRecipe& r : recipes_)
        if (r.name == name) return &r;
    return nullptr;
}

std::string ClipBank::names() const {
    std::string s;
    for (const ClipRecipe& r : recipes_) s += (s.empty() ? "" : ", ") + r.name;
    return s;
}

std::vector<Clip> ClipBank::synthesize_all(int rate) const {
    // Sized in full before any thread starts: each thread writes only its own slot, and the vector
    // must not move while they run.
    std::vector<Clip> clips(recipes_.size());
    std::vector<std::thread> threads;
    threads.reserve(recipes_.size());
    for (std::size_t i = 0; i < recipes_.size(); ++i)
        threads.emplace_back([&, i] { clips[i] = {&recipes_[i], rate, synthesize(recipes_[i], rate)}; });
    // The threads hold references to `clips`, so all must end before it is returned.
    for (std::thread& t : threads) t.join();
    return clips;
}

// The first call for a rate synthesises the whole bank and blocks until it is done. Adding another
// rate leaves earlier references valid, because a std::map does not move its elements.
const std::vector<Clip>& ClipBank::clips_at(int rate) const {
    auto it = synthesised_.find(rate);
    if (it != synthesised_.end()) return it->second;
    return synthesised_.emplace(rate, synthesize_all(rate)).first->second;
}

// Asking for one clip at a new rate synthesises all of them, even when the name turns out to be
// unknown and the result is null.
const Clip* ClipBank::clip_at(std::string_view name, int rate) const {
    const std::vector<Clip>& clips = clips_at(rate);
    for (const Clip& c : clips)
        if (c.recipe->name == name) return &c;
    return nullptr;
}

}  // namespace engine
