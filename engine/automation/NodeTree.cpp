// NodeTree.cpp: writes nodes and their describe() fields with the JSON writer.
#include "engine/automation/NodeTree.h"

#include <set>

#include "engine/core/Node.h"

namespace eng {

namespace {

// Turns a node and its descendants into nested JSON objects, and finds nodes by name.
// writeNodeTree writes the fixed fields, adds what the node reports through describe, then calls
// itself for each child on the same writer; nodeTreeJson runs it into a buffer of its own. Both
// walks recurse one call per tree level and follow the order of getChildren.
void pair(JsonReply::Writer& w, const char* key, double a, double b) {
    w.Key(key);
    w.StartArray();
    JsonReply::writeNumber(w, a);
    JsonReply::writeNumber(w, b);
    w.EndArray();
}

// Must list the keys writeNodeTree writes itself. A new fixed field needs an entry here too, or a
// describe field of that name would appear twice in the object.
const std::set<std::string>& standardKeys() {
    static const std::set<std::string> keys = {"class", "name",     "tag",     "position", "size",
                                               "anchor", "scale",   "rotation", "visible", "opacity",
                                               "color",  "z",       "children"};
    return keys;
}

}  // namespace

// The node must not be null. Exactly one value is written, so the call fits after a Key or inside
// an open array.
void writeNodeTree(JsonReply::Writer& w, const Node* node) {
    w.StartObject();
    w.Key("class");
    JsonReply::writeString(w, node->getClassName());
    w.Key("name");
    JsonReply::writeString(w, node->getName());
    w.Key("tag");
    w.Int(node->getTag());
    pair(w, "position", node->getPositionX(), node->getPositionY());
    pair(w, "size", node->getContentSize().width, node->getContentSize().height);
    pair(w, "anchor", node->getAnchorPoint().x, node->getAnchorPoint().y);
    pair(w, "scale", node->getScaleX(), node->getScaleY());
    w.Key("rotation");
    JsonReply::writeNumber(w, node->getRotation());
    w.Key("visible");
    w.Bool(node->isVisible());
    w.Key("opacity");
    w.Uint(node->getOpacity());
    const Color3B& c = node->getColor();
    w.Key("color");
    w.StartArray();
    w.Uint(c.r);
    w.Uint(c.g);
    w.Uint(c.b);
    w.EndArray();
    w.Key("z");
    w.Int(node->getLocalZOrder());
    NodeFields extra;
    node->describe(extra);
    for (const auto& [k, v] : extra) {
        if (standardKeys().count(k)) continue;  // never a duplicate key
        w.Key(k.c_str(), rapidjson::SizeType(k.size()));
        // Extra fields go out as JSON strings whatever they hold, so a count of 3 reads "3".
        JsonReply::writeString(w, v);
    }
    w.Key("children");
    w.StartArray();
    for (const auto& child : node->getChildren()) writeNodeTree(w, child.get());
    w.EndArray();
    w.EndObject();
}

std::string nodeTreeJson(const Node* node) {
    rapidjson::StringBuffer buf;
    JsonReply::Writer w(buf);
    writeNodeTree(w, node);
    return std::string(buf.GetString(), buf.GetSize());
}

Node* findNodeByName(Node* root, const std::string& name) {
    if (!root) return nullptr;
    // A node is tested before its children, so a parent wins over a descendant of the same name.
    if (root->getName() == name) return root;
    for (const auto& child : root->getChildren())
        if (Node* found = findNodeByName(child.get(), name)) return found;
    return nullptr;
}

}  // namespace eng
