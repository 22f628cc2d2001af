// NodeTree.h: the node tree as JSON for the automation `tree` command.
#pragma once
#include <string>

#include "engine/automation/JsonReply.h"

namespace eng {

class Node;

// {"class","name","tag","position":[x,y],"size":[w,h],"anchor":[x,y],"scale":[sx,sy],
//  "rotation","visible","opacity","color":[r,g,b],"z", the node's describe() fields,
//  "children":[...]} with children in draw order.
void writeNodeTree(JsonReply::Writer& w, const Node* node);
std::string nodeTreeJson(const Node* node);
// First node named `name` in a depth-first walk in draw order (root included); null if none.
Node* findNodeByName(Node* root, const std::string& name);

}  // namespace eng
