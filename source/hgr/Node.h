// An element of a scene tree: a named, reference-counted object with a local
// transform, linked to its parent, its first child and its siblings.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

#include <cstdint>

namespace hgr {

class Node : public lang::Object {
public:
    Node();
    // Unlinks every child, releasing the reference the tree held on it.
    ~Node() override;

    // A copy, not a link: the same transform, flags, index and name, no parent,
    // and clones of this node's children under it in the same order.
    virtual lang::Ptr<Node> clone() const;

    // Writes a separator line, then one line per node of this subtree (depth
    // first: the node, its first child's subtree, the next sibling's), each
    // indented by four blanks for every ancestor the node has in the whole
    // tree. Output goes to the debug output.
    virtual void print() const;

    // Appends child as the last child of this node; the tree holds a reference
    // to it. A child that has a parent is unlinked from it first. Linking a node
    // under itself or under one of its own descendants is refused (false).
    bool addChild(Node* child);
    // Takes this node out of its parent's child list, releasing the tree's
    // reference (which may delete the node). Nothing happens without a parent.
    void unlink();

    Node* parent() const { return m_parent; }
    Node* firstChild() const { return m_firstChild; }
    Node* nextSibling() const { return m_next; }
    Node* previousSibling() const { return m_previous; }
    // The nodes above this one.
    int depth() const;

    const lang::String& name() const { return m_name; }
    void setName(const lang::String& name) { m_name = name; }
    // 3 x 4, row-major: a rotation and scale in the first three columns and
    // the translation in the fourth. Identity by default.
    const float (&transform() const)[3][4] { return m_transform; }
    void setTransform(const float transform[3][4]);
    uint16_t flags() const { return m_flags; }
    void setFlags(uint16_t flags) { m_flags = flags; }
    int16_t index() const { return m_index; }
    void setIndex(int16_t index) { m_index = index; }

protected:
    // Copies this node's own values into copy (not its links or children).
    void copyValuesTo(Node& copy) const;
    // Links clones of this node's children under copy.
    void cloneChildrenInto(Node& copy) const;

private:
    float m_transform[3][4];
    uint16_t m_flags = 1;
    int16_t m_index = -1;
    Node* m_parent = nullptr;
    Node* m_firstChild = nullptr;
    Node* m_next = nullptr;
    Node* m_previous = nullptr;
    lang::String m_name;
};

} // namespace hgr
