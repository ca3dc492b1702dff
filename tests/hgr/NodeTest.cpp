// Scene trees: linking and unlinking, clones that copy the subtree, and the
// printed outline of a subtree.
#include "support/hgr/HgrTestSupport.h"

#include "hgr/Node.h"

#include <gtest/gtest.h>

namespace {

using hgr::Node;
using hgr_test::DebugCapture;

// The line print writes once before the outline.
const std::string SEPARATOR = "---------------------------------------------------------\n";

lang::Ptr<Node> named(const char* name) {
    lang::Ptr<Node> node = new Node();
    node->setName(name);
    return node;
}

// Walks firstChild then nextSibling, appending each name with a trailing space, so two children x
// and y give "x y ".
std::string childNames(const Node& node) {
    std::string names;
    for (const Node* c = node.firstChild(); c; c = c->nextSibling())
        names += c->name().c_str() + std::string(" ");
    return names;
}

TEST(NodeTest, PrintingARootWritesTheSeparatorThenEachNodeIndentedByItsAncestors) {
    lang::Ptr<Node> root = named("root");
    lang::Ptr<Node> a = named("a");
    root->addChild(a.get());
    // The temporary pointer ends here; the node survives because the tree keeps its own reference,
    // as 452 shows.
    root->addChild(named("b").get());
    a->addChild(named("a1").get());
    // Collects the debug output that print writes while this object lives, into debug.text.
    DebugCapture debug;
    root->print();
    // Four spaces of indent per ancestor: root at depth 0, a at 1, a1 at 2.
    EXPECT_EQ(debug.text, SEPARATOR + "root\n    a\n        a1\n    b\n");
}

TEST(NodeTest, PrintingASubtreeIndentsItsRootAndStopsAfterItsLastDescendant) {
    lang::Ptr<Node> root = named("root");
    lang::Ptr<Node> a = named("a");
    root->addChild(a.get());
    root->addChild(named("b").get());
    a->addChild(named("a1").get());
    DebugCapture debug;
    a->print();
    // Printing from a still indents it by its depth in the whole tree, and b, a later sibling of
    // a, is not printed.
    EXPECT_EQ(debug.text, SEPARATOR + "    a\n        a1\n");
}

TEST(NodeTest, CloneCopiesValuesAndTheSubtreeButNotTheParent) {
    lang::Ptr<Node> root = named("root");
    lang::Ptr<Node> a = named("a");
    root->addChild(a.get());
    a->addChild(named("x").get());
    a->addChild(named("y").get());
    a->firstChild()->addChild(named("x1").get());
    // A 3 by 4 matrix; row 1 column 3 holds 6, the value checked on the copy.
    const float moved[3][4] = {{2, 0, 0, 5}, {0, 2, 0, 6}, {0, 0, 2, 7}};
    a->setTransform(moved);
    a->setFlags(6);
    a->setIndex(3);

    // The clone has no parent, copies name, flags, index and transform, and gets new child nodes
    // whose parent is the copy, down to the grandchild.
    lang::Ptr<Node> copy = a->clone();
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_STREQ(copy->name().c_str(), "a");
    EXPECT_EQ(copy->flags(), 6);
    EXPECT_EQ(copy->index(), 3);
    EXPECT_EQ(copy->transform()[1][3], 6.0f);
    EXPECT_EQ(childNames(*copy), "x y ");
    ASSERT_NE(copy->firstChild(), a->firstChild());
    EXPECT_EQ(copy->firstChild()->parent(), copy.get());
    EXPECT_EQ(childNames(*copy->firstChild()), "x1 ");
    // The copy is a tree of its own: changing it leaves the original alone.
    copy->firstChild()->setName("changed");
    EXPECT_EQ(childNames(*a), "x y ");
}

TEST(NodeTest, TheTreeHoldsItsChildrenUntilTheyAreUnlinked) {
    lang::Ptr<Node> root = named("root");
    // A raw node with no owner, so the tree's reference is the only one counted at 452.
    Node* child = new Node();
    root->addChild(child);
    EXPECT_EQ(child->references(), 1);
    // A second reference, so the node outlives the tree's release in unlink and the checks after
    // it touch a live node.
    lang::Ptr<Node> held(child);
    child->unlink();
    // unlink gave up the tree's reference, leaving only held's.
    EXPECT_EQ(child->references(), 1);
    EXPECT_EQ(root->firstChild(), nullptr);
    EXPECT_EQ(child->parent(), nullptr);
}

TEST(NodeTest, MovingANodeUnlinksItFromItsOldParentAndCyclesAreRefused) {
    lang::Ptr<Node> first = named("first");
    lang::Ptr<Node> second = named("second");
    lang::Ptr<Node> a = named("a");
    first->addChild(a.get());
    first->addChild(named("b").get());
    // Adding a node that already has a parent moves it: it leaves first, b becomes first's head
    // child with no previous sibling, and the call returns true.
    EXPECT_TRUE(second->addChild(a.get()));
    EXPECT_EQ(childNames(*first), "b ");
    EXPECT_EQ(first->firstChild()->previousSibling(), nullptr);
    EXPECT_EQ(a->parent(), second.get());

    // Refused because second is a's parent; adding a node under itself is refused too, and a
    // refused call leaves the tree unchanged.
    EXPECT_FALSE(a->addChild(second.get()));
    EXPECT_FALSE(a->addChild(a.get()));
    EXPECT_EQ(second->parent(), nullptr);
}

} // namespace
