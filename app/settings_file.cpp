/*
 * Turns the settings JSON into a LoadedSettings, or into an error that names the file and the
 * field. load_settings_file reads the bytes and hands them to parse_settings, which checks the top
 * level and then gives read_section one table per section, pairing each key with a Reader bound to
 * a member of the result. A refused value throws FieldError, which parse_settings catches and
 * turns into the error text.
 */
#include "app/settings_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/platform/links.h"

namespace app {

namespace {

using json = nlohmann::json;

struct FieldError {
    std::string message;
};

std::string found(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return v.get<bool>() ? "true" : "false";
        case json::value_t::string:
            // dump() keeps the JSON quotes, so the text "5" can be told from the number 5 in a
            // message.
            return "the text " + v.dump();
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        default:
            return "the number " + v.dump();
    }
}

[[noreturn]] void wrong(const std::string& field, const char* expected, const json& v) {
    throw FieldError{field + ": expected " + expected + ", found " + found(v)};
}

// The fields of one section: each reads its value into the settings or throws FieldError.
using Reader = std::function<void(const std::string& field, const json& value)>;

// A missing section returns early and keeps its defaults. The loop goes over the keys in the file,
// not those in the table, which is how an unknown key gets noticed; a key left out just never
// calls its Reader.
void read_section(const json& root, const char* section, const std::vector<std::pair<const char*, Reader>>& fields) {
    if (!root.contains(section)) return;
    const json& s = root.at(section);
    if (!s.is_object()) wrong(section, "an object", s);
    for (const auto& item : s.items()) {
        const std::string& key = item.key();
        std::string field = std::string(section) + "." + key;
        auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return key == f.first; });
        if (it == fields.end()) {
            std::string known;
            for (const auto& f : fields) known += (known.empty() ? "" : ", ") + std::string(f.first);
            throw FieldError{field + ": unknown setting; known in " + section + ": " + known};
        }
        // A load_delay of -1 ends here as "ads.load_delay: expected a number of seconds (0 or
        // more), found the number -1".
        it->second(field, item.value());
    }
}

Reader text_into(std::string& out) {
    // Holds a reference to out, so the Reader must not outlive the settings it writes into.
    return [&out](const std::string& field, const json& v) {
        // The type test has to come first: get<std::string>() on another type throws the library's
        // own exception, which parse_settings does not catch around the readers.
        if (!v.is_string() || v.get<std::string>().empty()) wrong(field, "a text that is not empty", v);
        out = v.get<std::string>();
    };
}

Reader link_into(std::string& out) {
    return [&out](const std::string& field, const json& v) {
        if (!v.is_string() || !engine::LinkOpener::is_allowed(v.get<std::string>()))
            wrong(field, "an http or https link", v);
        out = v.get<std::string>();
    };
}

Reader seconds_into(double& out) {
    return [&out](const std::string& field, const json& v) {
        // Whole numbers such as 2 pass as well, since is_number() covers integers and floats
        // alike.
        if (!v.is_number() || v.get<double>() < 0 || !std::isfinite(v.get<double>()))
            wrong(field, "a number of seconds (0 or more)", v);
        out = v.get<double>();
    };
}

Reader flag_into(bool& out) {
    return [&out](const std::string& field, const json& v) {
        if (!v.is_boolean()) wrong(field, "true or false", v);
        out = v.get<bool>();
    };
}

}  // namespace

LoadedSettings parse_settings(const std::string& text, const std::string& file) {
    LoadedSettings result;
    const std::string where = "settings: " + file + ": ";
    json root;
    try {
        // The nullptr means no parser callback; the true after it makes bad syntax throw instead
        // of returning a discarded value.
        root = json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const json::exception& e) {  // parse_error, or out_of_range for a number such as 1e400
        result.error = where + "not valid JSON: " + e.what();
        return result;
    }
    if (!root.is_object()) {
        result.error = where + "expected an object with \"ads\" and \"links\", found " + found(root);
        return result;
    }
    ContentSettings& s = result.settings;
    try {
        for (const auto& [key, value] : root.items())
            if (key != "ads" && key != "links")
                throw FieldError{key + ": unknown section; the sections are ads and links"};
        read_section(root, "ads",
                     {{"interstitial_unit", text_into(s.game.interstitial_unit)},
                      {"rewarded_unit", text_into(s.game.rewarded_unit)},
                      {"rewarded_offer", text_into(s.game.rewarded_offer)},
                      {"test_interstitial_unit", text_into(s.game.test_interstitial_unit)},
                      {"fill", flag_into(s.ads.fill)},
                      {"load_delay", seconds_into(s.ads.load_delay)},
                      {"show_length", seconds_into(s.ads.show_length)},
                      {"failure_text", text_into(s.ads.failure_text)}});
        read_section(root, "links",
                     {{"photos", link_into(s.game.link_photos)},
                      {"videos", link_into(s.game.link_videos)},
                      {"store", link_into(s.game.link_store)}});
    } catch (const FieldError& e) {
        // Readers that ran before the failing one have already stored their values, so the whole
        // result is replaced: a refused file leaves plain defaults, not a mixture.
        result = LoadedSettings{};
        result.error = where + e.message;
    }
    return result;
}

LoadedSettings load_settings_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        LoadedSettings r;
        r.error =
            "settings: " + path + ": cannot be read; the program needs it (set NH_CONTENT_DIR to the content folder)";
        return r;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse_settings(text.str(), path);
}

}  // namespace app
