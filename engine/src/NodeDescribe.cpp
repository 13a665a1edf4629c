/*
 * Dumps a node and its subtree as JSON text. The string overload of describe sets up one buffer
 * and writer; the other overload fills them and recurses through the children, so the whole tree
 * goes through a single writer. describeExtra runs while the node's object is still open, which
 * lets it add further keys beside the common ones.
 */
#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/Node.h"

namespace engine {
namespace {

// Three decimals keep dumps stable against float noise (399.99997 reads as 400).
void writeNumber(JsonWriter& w, float v) {
    double rounded = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
    // Comparing with 0 also catches −0, so −0.0001 is written without a minus sign. RapidJSON by
    // default writes nothing for NaN or infinity, which would leave a key without a value.
    if (rounded == 0 || !std::isfinite(rounded)) rounded = 0;
    w.Double(rounded);
}

std::string unqualified(std::string name) {
    // Template arguments may hold "::" too; only the part before them counts.
    size_t end = name.find('<');
    // "engine::Foo<a::B>" is cut at the first "::" and gives "Foo<a::B>".
    size_t cut = name.rfind("::", end == std::string::npos ? std::string::npos : end);
    return cut == std::string::npos ? name : name.substr(cut + 2);
}

}  // namespace

std::string Node::getTypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence the free deleter. On failure the
    // mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return unqualified(status == 0 && demangled ? demangled.get() : mangled);
}

std::string Node::describe() const {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    describe(writer);
    return buffer.GetString();
}

void Node::describe(JsonWriter& w) const {
    const Vec2 anchorInWorld = convertToWorldSpace(getAnchorPointInPoints());
    const Rect box = getWorldBoundingBox();
    w.StartObject();
    w.Key("type");
    w.String(getTypeName().c_str());
    w.Key("name");
    w.String(name_.c_str(), static_cast<rapidjson::SizeType>(name_.size()));
    w.Key("tag");
    w.Int(tag_);
    w.Key("x");
    writeNumber(w, anchorInWorld.x);
    w.Key("y");
    writeNumber(w, anchorInWorld.y);
    w.Key("w");
    writeNumber(w, contentSize_.width);
    w.Key("h");
    writeNumber(w, contentSize_.height);
    w.Key("bbox");
    w.StartArray();
    writeNumber(w, box.origin.x);
    writeNumber(w, box.origin.y);
    writeNumber(w, box.size.width);
    writeNumber(w, box.size.height);
    w.EndArray();
    w.Key("scaleX");
    writeNumber(w, scaleX_);
    w.Key("scaleY");
    writeNumber(w, scaleY_);
    w.Key("rotation");
    writeNumber(w, rotation_);
    w.Key("visible");
    w.Bool(visible_);
    w.Key("opacity");
    w.Int(opacity_);
    w.Key("z");
    w.Int(localZOrder_);
    // Whatever is written here must be whole key and value pairs, since the object continues with
    // "children".
    describeExtra(w);
    w.Key("children");
    w.StartArray();
    for (const Node* child : getChildren()) child->describe(w);
    w.EndArray();
    w.EndObject();
}

}  // namespace engine
