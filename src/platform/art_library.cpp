/*
 * Indexes a folder of SVG drawings as sprites and answers lookups by id, name or world. Loading
 * finds each file's root tag by plain text search, without an XML parser, and turns its width and
 * height into world units. A SpriteId is an index into sprites_, and byName_ maps names to those
 * same ids, so the two must change together. Tinted variants are appended behind the loaded
 * sprites, which keeps existing ids valid; loading again replaces everything, tinted sprites
 * included.
 */
#include "platform/art_library.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace lm {

namespace {

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("art file " + file.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The opening tag of the root <svg> element, without its angle brackets; skips the XML
// declaration, comments and a doctype.
std::string_view rootTag(std::string_view text) {
    size_t pos = 0;
    while ((pos = text.find('<', pos)) != std::string_view::npos) {
        std::string_view rest = text.substr(pos);
        if (rest.starts_with("<!--")) {
            size_t end = text.find("-->", pos + 4);
            if (end == std::string_view::npos) return {};
            pos = end + 3;
            continue;
        }
        // Skips only to the next '>'. In a doctype with an inner subset the search then meets each
        // <!ENTITY ...> as a tag of its own and skips it through this same branch.
        if (rest.starts_with("<?") || rest.starts_with("<!")) {
            pos = text.find('>', pos);
            if (pos == std::string_view::npos) return {};
            continue;
        }
        size_t nameEnd = pos + 1;
        while (nameEnd < text.size() && !std::isspace(static_cast<unsigned char>(text[nameEnd])) &&
               text[nameEnd] != '>' && text[nameEnd] != '/')
            ++nameEnd;
        std::string_view name = text.substr(pos + 1, nameEnd - pos - 1);
        // The first real element has to be the root, so an <svg> nested in some other document is
        // not accepted.
        if (name != "svg" && name != "svg:svg") return {};
        size_t close = text.find('>', nameEnd);
        if (close == std::string_view::npos) return {};
        return text.substr(nameEnd, close - nameEnd);
    }
    return {};
}

// The value of an attribute in a tag, or nullopt when the tag does not have it.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
    size_t pos = 0;
    while ((pos = tag.find(name, pos)) != std::string_view::npos) {
        // A match must begin a word: in stroke-width="2" width="64" the first hit for "width"
        // follows a '-', so the search moves on to the second.
        bool startsWord = pos == 0 || std::isspace(static_cast<unsigned char>(tag[pos - 1]));
        size_t i = pos + name.size();
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (!startsWord || i >= tag.size() || tag[i] != '=') {
            pos += name.size();
            continue;
        }
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        // An unquoted or unterminated value gives an empty view rather than nullopt: the attribute
        // is there but unusable, and readSize reports it as a bad number instead of a missing one.
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return std::string_view{};
        char quote = tag[i];
        size_t end = tag.find(quote, i + 1);
        if (end == std::string_view::npos) return std::string_view{};
        return tag.substr(i + 1, end - i - 1);
    }
    return std::nullopt;
}

// A length in pixels: a plain number or one with the unit "px".
std::optional<float> pixelLength(std::string_view v) {
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
    if (v.ends_with("px")) v.remove_suffix(2);
    float value = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // The whole text has to be consumed: "64px" and "64" give 64, while "100%" and "64 px" leave
    // characters over and are refused. Writing !(value > 0) also turns NaN away.
    if (ec != std::errc() || end != v.data() + v.size() || !(value > 0) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The tag and both attribute values are views into text, so it has to stay alive until the sizes
// are parsed and any error message is built.
Vec2 readSize(const std::filesystem::path& file) {
    std::string text = readFile(file);
    std::string_view tag = rootTag(text);
    if (tag.empty()) throw std::runtime_error("art file " + file.string() + ": no <svg> root element");
    auto w = attribute(tag, "width");
    auto h = attribute(tag, "height");
    if (!w || !h)
        throw std::runtime_error("art file " + file.string() + ": the <svg> element needs a width and a height");
    auto wpx = pixelLength(*w);
    auto hpx = pixelLength(*h);
    if (!wpx || !hpx)
        throw std::runtime_error("art file " + file.string() + ": width \"" + std::string(*w) + "\" and height \"" +
                                 std::string(*h) + "\" must be positive numbers of pixels");
    return {*wpx, *hpx};
}

}  // namespace

void ArtLibrary::load(const std::filesystem::path& artDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(artDir, ec)) throw std::runtime_error("art folder " + artDir.string() + " does not exist");

    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(artDir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".svg") files.push_back(it->path());
    }
    if (ec) throw std::runtime_error("art folder " + artDir.string() + ": " + ec.message());
    // Sorted, so that sprite ids are the same on every machine.
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.generic_string() < b.generic_string(); });

    // Built aside, so that a drawing with an unreadable size throws while the library still holds
    // its previous contents.
    std::vector<SpriteInfo> sprites;
    sprites.reserve(files.size());
    for (const auto& file : files) {
        // artDir/world0/platform_short.svg becomes "world0/platform_short". The generic form has
        // forward slashes on every platform, which worldOf and lookups by name depend on.
        fs::path rel = file.lexically_relative(artDir);
        rel.replace_extension();
        // A canvas of 250 by 64 pixels becomes 2.5 by 0.64 units.
        sprites.push_back({rel.generic_string(), file, readSize(file) * (1.0f / kPixelsPerUnit)});
    }

    dir_ = artDir;
    sprites_ = std::move(sprites);
    byName_.clear();
    for (size_t i = 0; i < sprites_.size(); ++i) byName_.emplace(sprites_[i].name, SpriteId(i));
}

SpriteId ArtLibrary::addTinted(std::string name, SpriteId base, Color tint) {
    if (base < 0 || size_t(base) >= sprites_.size())
        throw std::runtime_error("tinted sprite \"" + name + "\": no base sprite " + std::to_string(base));
    // A copy, not a reference, because the push_back below may move the whole vector. For the same
    // reason a reference obtained from info() must not be kept across this call.
    SpriteInfo info = sprites_[size_t(base)];
    info.name = name;
    // Tints multiply, so tinting an already tinted sprite combines both: red 0.5 over red 0.5
    // gives 0.25.
    info.tint = {info.tint.r * tint.r, info.tint.g * tint.g, info.tint.b * tint.b, info.tint.a * tint.a};
    if (SpriteId existing = find(name); existing >= 0) {
        const SpriteInfo& e = sprites_[size_t(existing)];
        if (e.file == info.file && e.tint == info.tint) return existing;
        throw std::runtime_error("tinted sprite \"" + name + "\" clashes with another sprite of that name");
    }
    sprites_.push_back(std::move(info));
    SpriteId id = SpriteId(sprites_.size() - 1);
    byName_.emplace(std::move(name), id);
    return id;
}

// Goes by the sprite's name: "world0/platform_short" and "hazards/world0/x" both give 0. A tinted
// sprite therefore belongs to a world only if its own name starts the same way.
int ArtLibrary::worldOf(SpriteId id) const {
    if (id < 0 || size_t(id) >= sprites_.size()) return -1;
    std::string_view rel = sprites_[size_t(id)].name;
    if (rel.starts_with("hazards/")) rel.remove_prefix(8);
    if (!rel.starts_with("world")) return -1;
    rel.remove_prefix(5);
    int world = 0;
    auto [end, ec] = std::from_chars(rel.data(), rel.data() + rel.size(), world);
    // The digits must be followed by a slash, so "world2" alone, "worldmap/x" and "world-1/x" all
    // count as shared art.
    if (ec != std::errc() || end == rel.data() || end == rel.data() + rel.size() || *end != '/' || world < 0) return -1;
    return world;
}

std::vector<SpriteId> ArtLibrary::worldSprites(int world) const {
    std::vector<SpriteId> out;
    // Passing -1 collects the shared art, since that is what worldOf returns for it. Ids come out
    // in ascending order.
    for (size_t i = 0; i < sprites_.size(); ++i)
        if (worldOf(SpriteId(i)) == world) out.push_back(SpriteId(i));
    return out;
}

SpriteId ArtLibrary::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? -1 : it->second;
}

SpriteId ArtLibrary::require(std::string_view name) const {
    SpriteId id = find(name);
    if (id < 0)
        throw std::runtime_error("no sprite \"" + std::string(name) + "\" in the art folder " + dir_.string());
    return id;
}

}  // namespace lm
