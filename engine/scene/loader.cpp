/*
 * Builds a scene's objects and components from JSON text and makes copies of them later.
 * load_scene takes the parsed document from a cache shared by the process, and a Builder works in
 * two passes: it creates all objects and components, then loads their fields, so a reference may
 * name an object further down the file. Activation follows once everything is wired. The scene
 * keeps a SceneSource module with each object's description, and instantiate runs the same Builder
 * over one of these. Scene errors travel as SceneError and end as a failed LoadResult or a null
 * pointer.
 */
#include "engine/scene/loader.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/scene/registry.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Keeps each object's description so that instantiate() can copy it later.
class SceneSource : public SceneModule {
public:
    // Keeps the document alive for the raw pointers in `descriptions`, which point into it, even
    // after the cache has dropped its own share.
    std::shared_ptr<const json> document;
    std::unordered_map<std::uint64_t, const json*> descriptions;

    // Puts the index in the upper 32 bits and the generation in the lower, so index 3, generation
    // 2 gives 3 * 2^32 + 2 = 12884901890. Two ids with the same index but different generations
    // get different keys.
    static std::uint64_t key(ObjectId id) { return (std::uint64_t(id.index) << 32) | id.generation; }
};

// A component that has been created but whose fields are not loaded yet. `description` points into
// the parsed document, which must stay alive until wire() has run.
struct Pending {
    Component* component;
    const ComponentType* type;
    const json* description;
    Object* object;
};

// Serves one load or one copy. create() gathers objects and pending components,
// check_sibling_names() looks at the gathered objects, and wire() comes last because references
// need every object and component in place.
class Builder {
public:
    // Levels of children below a root object (the root is level 1). Creation recurses once a
    // level, so a bound keeps a hostile file from running the stack out.
    static constexpr int max_depth = 64;

    Builder(Scene& scene, std::string file) : scene_(scene), file_(std::move(file)) {}

    // Puts the place in front of the message, as in: scene "a.json", object "door", key "tag":
    // expected a text. A null object or an empty `where` is left out.
    [[noreturn]] void fail(const Object* object, const std::string& where, const std::string& what) const {
        std::string message = "scene \"" + file_ + "\"";
        if (object) message += ", object \"" + object->path() + "\"";
        if (!where.empty()) message += ", " + where;
        throw SceneError{message + ": " + what};
    }

    // Creates the object, its components and then its children, parents before children. While an
    // object does not exist yet, errors name its parent. With a null `source` nothing is recorded,
    // so a copy made that way has no description and cannot itself be a template for
    // instantiate().
    Object& create(const json& d, Object* parent, SceneSource* source, int depth = 1) {
        if (!d.is_object()) fail(parent, "", "expected an object description, found " + detail::describe(d));
        // Roots come in at depth 1, so level 64 is still accepted and level 65 fails before its
        // object is created.
        if (depth > max_depth)
            fail(parent, "key \"children\"",
                 "objects nested deeper than " + std::to_string(max_depth) + " levels; a screen's tree is flatter");
        auto name_it = d.find("name");
        if (name_it == d.end() || !name_it->is_string() || name_it->get<std::string>().empty())
            fail(parent, "", "an object without a \"name\"");
        Object& o = scene_.create_object(name_it->get<std::string>(), parent);
        created_.push_back(&o);
        if (source) source->descriptions[SceneSource::key(o.id())] = &d;
        for (auto it = d.begin(); it != d.end(); ++it) {
            const std::string& k = it.key();
            const json& v = it.value();
            try {
                // The name has been used above, and components and children are handled after the
                // loop, once the object's own values are set.
                if (k == "name" || k == "components" || k == "children") continue;
                if (k == "tag") {
                    if (!v.is_string()) throw SceneError{"expected a text, found " + detail::describe(v)};
                    o.tag = v.get<std::string>();
                } else if (k == "active") {
                    if (!v.is_boolean()) throw SceneError{"expected true or false, found " + detail::describe(v)};
                    o.set_initial_active(v.get<bool>());
                } else if (k == "position") {
                    o.set_local_position(detail::json_vector<3>(v, "a list of 3 numbers"));
                } else if (k == "rotation") {
                    o.set_local_rotation(from_euler_degrees(detail::json_vector<3>(v, "a list of 3 angles in degrees")));
                } else if (k == "scale") {
                    o.set_local_scale(detail::json_vector<3>(v, "a list of 3 numbers"));
                } else {
                    // Refusing unknown keys makes a misspelling such as "postion" an error instead
                    // of a value that is silently ignored.
                    throw SceneError{"unknown key; expected name, tag, active, position, rotation, scale, components or children"};
                }
            } catch (SceneError& e) {
                // The messages thrown above say only what was wrong; the object and the key are
                // added here.
                fail(&o, "key \"" + k + "\"", e.message);
            }
        }
        if (auto c = d.find("components"); c != d.end()) {
            if (!c->is_array()) fail(&o, "key \"components\"", "expected a list, found " + detail::describe(*c));
            for (const json& cd : *c) add_component(o, cd);
        }
        if (auto ch = d.find("children"); ch != d.end()) {
            if (!ch->is_array()) fail(&o, "key \"children\"", "expected a list, found " + detail::describe(*ch));
            for (const json& child : *ch) create(child, &o, source, depth + 1);
        }
        return o;
    }

    // Checks the type and all keys before creating anything, so a misspelt field fails without a
    // half-described component. Field values are not looked at until wire().
    void add_component(Object& o, const json& cd) {
        if (!cd.is_object()) fail(&o, "components", "expected a component description, found " + detail::describe(cd));
        auto t = cd.find("type");
        if (t == cd.end() || !t->is_string()) fail(&o, "components", "a component without a \"type\"");
        const ComponentType* type = registry().find(t->get<std::string>());
        if (!type) fail(&o, "component \"" + t->get<std::string>() + "\"", "unknown component type");
        for (auto it = cd.begin(); it != cd.end(); ++it) {
            // A field that the type itself calls "enabled" wins over the built-in key; wire()
            // looks fields up first too, so both agree.
            if (it.key() == "type" || type->find_field(it.key())) continue;
            if (it.key() == "enabled") {
                if (!it->is_boolean())
                    fail(&o, "component " + type->name + ", key \"enabled\"",
                         "expected true or false, found " + detail::describe(*it));
                continue;
            }
            fail(&o, "component " + type->name + ", field \"" + it.key() + "\"",
                 "unknown field; " + type->name + " has " + field_list(*type) + " (and enabled)");
        }
        auto component = type->create();
        component->set_type(type);
        Component& c = o.add_component(std::move(component));
        // The object owns the component from here on; the pending entry only points at it.
        pending_.push_back({&c, type, &cd, &o});
    }

    static std::string field_list(const ComponentType& type) {
        if (type.fields.empty()) return "no fields";
        std::string s;
        for (const auto& f : type.fields) s += (s.empty() ? "" : ", ") + f.name;
        return s;
    }

    // Loads values in the order in which the components were created. A field the description
    // leaves out keeps the value the component was constructed with.
    void wire(ReferenceResolver& resolver) {
        for (const Pending& p : pending_) {
            for (auto it = p.description->begin(); it != p.description->end(); ++it) {
                if (it.key() == "type") continue;
                const FieldInfo* f = p.type->find_field(it.key());
                if (!f) {  // "enabled", checked by add_component
                    p.component->set_enabled(it->get<bool>());
                    continue;
                }
                try {
                    f->load(*p.component, it.value(), resolver);
                } catch (SceneError& e) {
                    fail(p.object, "component " + p.type->name + ", field \"" + f->name + "\"", e.message);
                } catch (json::exception& e) {
                    // Reached when the JSON library itself refuses a conversion inside a field's
                    // load; the field's `expected` text then makes the message readable.
                    fail(p.object, "component " + p.type->name + ", field \"" + f->name + "\"",
                         "expected " + f->expected + " (" + e.what() + ")");
                }
            }
        }
    }

    // Siblings never share a name, so that every object has a path of its own. The same name
    // may stand in other places of the tree (each beam of a laser has its own "norm"); a
    // reference then names such an object by its path.
    void check_sibling_names() const {
        // Switched off for copies, as a copy may well stand beside its template under the same
        // name.
        if (!unique_required_) return;
        std::unordered_set<std::string> paths;
        for (const Object* o : created_)
            if (!paths.insert(o->path()).second)
                fail(o, "", "an object beside it has the same name; siblings need names of their own");
    }

    Scene& scene_;
    std::string file_;
    std::vector<Object*> created_;
    std::vector<Pending> pending_;
    bool unique_required_ = true;
};

// Looks objects up in the whole scene. A name that fits several objects is refused rather than
// settled by picking one, and an unknown name comes back as null, which load_object turns into an
// error.
class SceneResolver : public ReferenceResolver {
public:
    explicit SceneResolver(Scene& scene) : scene_(scene) {}
    Object* resolve(const std::string& path) override {
        std::string ambiguous;
        Object* o = scene_.find_named(path, &ambiguous);
        if (!ambiguous.empty())
            throw SceneError{"the name \"" + path + "\" stands for several objects (" + ambiguous + "); write its path"};
        return o;
    }

private:
    Scene& scene_;
};

// Inside a copy, references to the template's own subtree point at the copy's objects.
class CopyResolver : public ReferenceResolver {
public:
    CopyResolver(Scene& scene, std::unordered_map<const Object*, Object*> map) : base_(scene), map_(std::move(map)) {}
    Object* resolve(const std::string& path) override {
        Object* o = base_.resolve(path);
        // With a template whose part A refers to its part B, the copy's A gets the copy's B. An
        // object outside the template is not in the map and is returned as it is, so template and
        // copy share it.
        auto it = map_.find(o);
        return it != map_.end() ? it->second : o;
    }

private:
    SceneResolver base_;
    std::unordered_map<const Object*, Object*> map_;
};

// Pairs the two trees by position among the children, not by name, so both must list their
// children in the same order. Where one has more children than the other, the surplus is left out
// of the map.
void map_copy(const Object& from, Object& to, std::unordered_map<const Object*, Object*>& map) {
    map[&from] = &to;
    for (std::size_t i = 0; i < from.children().size() && i < to.children().size(); ++i)
        map_copy(*from.children()[i], *to.children()[i], map);
}

// Parsed files by their text, for the process: a screen loaded again (each night loads the
// house anew) is neither parsed again nor freed when it closes. The documents are never
// changed once parsed; the one used longest ago goes first.
class ParsedDocuments {
public:
    // The document for `text`; throws json::exception when the text is not valid JSON.
    std::shared_ptr<const json> parse(const std::string& text) {
        // Held during parsing as well, so two threads that ask for the same text parse it once.
        std::lock_guard lock(mutex_);
        // Compares the whole text, not a file name, so a file edited since its last load is parsed
        // afresh.
        auto hit = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.text == text; });
        if (hit != entries_.end()) {
            // Moves the hit to the end and keeps the others in order: with A, B, C and a hit on A
            // the list becomes B, C, A. The front is thus the entry unused for longest.
            std::rotate(hit, hit + 1, entries_.end());
            return entries_.back().document;
        }
        // Parsed before anything is dropped, so invalid text throws and leaves the cache as it
        // was.
        auto document = std::make_shared<const json>(json::parse(text, nullptr, true, /*ignore_comments=*/true));
        // Gives up only the cache's share; a scene that still uses the document holds it through
        // its SceneSource.
        if (entries_.size() == capacity) entries_.erase(entries_.begin());
        entries_.push_back({text, document});
        return document;
    }

private:
    static constexpr std::size_t capacity = 16;  // more than the game has screens
    struct Entry {
        std::string text;
        std::shared_ptr<const json> document;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

// Created on first use, which the language makes thread-safe for a local static, and then shared
// by every scene in the process.
ParsedDocuments& parsed_documents() {
    static ParsedDocuments documents;
    return documents;
}

}  // namespace

LoadResult load_scene(Scene& scene, const std::string& text, const std::string& file_label) {
    auto source = std::make_unique<SceneSource>();
    // Used to fill the module while the unique_ptr still owns it; ownership moves to the scene
    // only after wiring has succeeded.
    SceneSource* src = source.get();
    try {
        src->document = parsed_documents().parse(text);
    } catch (json::exception& e) {  // parse_error, or out_of_range for a number such as 1e400
        return {false, "scene \"" + file_label + "\": not valid JSON (" + e.what() + ")"};
    }
    Builder builder(scene, file_label);
    try {
        const json& doc = *src->document;
        if (!doc.is_object()) throw SceneError{"scene \"" + file_label + "\": expected an object with \"objects\""};
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            // Objects wait until the loop is over, so settings are read first and unknown
            // top-level keys are refused before any object is created.
            if (it.key() == "objects") continue;
            if (it.key() == "settings") {
                if (!it->is_object())
                    throw SceneError{"scene \"" + file_label + "\", settings: expected an object, found " +
                                     detail::describe(*it)};
                for (auto s = it->begin(); s != it->end(); ++s) {
                    const std::string& key = s.key();
                    if (key != "ambient" && key != "fog_color" && key != "fog_density")
                        throw SceneError{"scene \"" + file_label + "\", settings: unknown key \"" + key +
                                         "\"; expected ambient, fog_color or fog_density"};
                    try {
                        if (key == "fog_density") {
                            const float density = detail::json_number(s.value(), "a number of 0 or more");
                            // json_number has already refused anything but a number in a float's
                            // range, which leaves only the sign to test; 0 is allowed.
                            if (density < 0.0f) throw SceneError{"expected a number of 0 or more"};
                            scene.settings.fog_density = density;
                        } else {
                            (key == "ambient" ? scene.settings.ambient : scene.settings.fog_color) =
                                detail::json_vector<3>(s.value(), "a list of 3 numbers");
                        }
                    } catch (SceneError& e) {
                        throw SceneError{"scene \"" + file_label + "\", settings, \"" + key + "\": " + e.message};
                    }
                }
                continue;
            }
            throw SceneError{"scene \"" + file_label + "\": unknown key \"" + it.key() + "\"; expected objects or settings"};
        }
        auto objects = doc.find("objects");
        if (objects == doc.end() || !objects->is_array())
            throw SceneError{"scene \"" + file_label + "\": expected a list under \"objects\""};
        std::vector<Object*> roots;
        for (const json& d : *objects) roots.push_back(&builder.create(d, nullptr, src));
        // Runs before wiring, so no two objects of the file share a path by the time references
        // are resolved.
        builder.check_sibling_names();
        SceneResolver resolver(scene);
        builder.wire(resolver);
        // Added before the loop below, so this module is among those told that the scene is
        // loaded. They are told while fields are filled in but the new objects are not yet
        // activated.
        scene.add_module(std::move(source));
        for (auto& m : scene.modules()) m->on_scene_loaded();
        // Comes after wiring, so whatever activation sets off finds the file's objects, components
        // and references complete.
        for (Object* r : roots) scene.activate_new(*r);
        scene.end_step();
    } catch (SceneError& e) {
        return {false, e.message};
    }
    return {};
}

// Reads the bytes without newline translation and uses the path as the label in error messages.
LoadResult load_scene_file(Scene& scene, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {false, "scene \"" + path + "\": cannot be read"};
    std::ostringstream text;
    text << in.rdbuf();
    return load_scene(scene, text.str(), path);
}

// Copies a described object with its subtree under `parent`. The result is null when the scene has
// no SceneSource, when the source has no description, as with an object that is itself a copy, or
// when building fails.
Object* instantiate(Scene& scene, const Object& source, Object* parent) {
    SceneSource* src = scene.find_module<SceneSource>();
    if (!src) return nullptr;
    auto it = src->descriptions.find(SceneSource::key(source.id()));
    if (it == src->descriptions.end()) return nullptr;
    Builder builder(scene, "copy of " + source.path());
    builder.unique_required_ = false;
    try {
        // Builds from the description in the file, not from the template's present state. Only the
        // root's position, rotation, scale and active flag are then taken from the live source;
        // children and component fields start with the file's values.
        Object& copy = builder.create(*it->second, parent, nullptr);
        copy.set_local_position(source.local_position());
        copy.set_local_rotation(source.local_rotation());
        copy.set_local_scale(source.local_scale());
        copy.set_initial_active(source.active_self());
        std::unordered_map<const Object*, Object*> map;
        // Must come before wiring, because the resolver needs the finished map to turn references
        // inward.
        map_copy(source, copy, map);
        CopyResolver resolver(scene, std::move(map));
        builder.wire(resolver);
        scene.activate_new(copy);
        return &copy;
    } catch (SceneError&) {
        return nullptr;
    }
}

}  // namespace engine
