// The syntax-tree core: copying between node classes, cloning, walk orders,
// extenders, lists and collections.
#include "AstTestSupport.h"
#include "classlib/Exceptions.h"
#include "classlib/StringList.h"
#include "sqlmodel/text/SQLBuilderFormats.h"

#include <gtest/gtest.h>

namespace nvqb::test {
namespace {

// Lists its fields in the other order than TTestNode registers them.
class TTestReorderedNode : public TTestNode {
    NV_DECLARE_AST_CLASS(TTestReorderedNode)
public:
    using TTestNode::TTestNode;

protected:
    // Calls the base first so TTestNode's entries exist, then points the last two at Second and
    // First in that order. This relies on the base's two fields being the last two entries. Walks,
    // destruction and copies then take Second before First.
    void GetASTFields(TastFieldsList &list) override
    {
        TTestNode::GetASTFields(list);
        const qsizetype first = list.Count() - 2;
        list.SetASTFields(first, Second);
        list.SetASTFields(first + 1, First);
    }
};
NV_IMPLEMENT_AST_CLASS(TTestReorderedNode, TTestNode)

// Takes TTestNode's second field over as a field of its own.
class TTestTakeOverNode : public TTestNode {
    NV_DECLARE_AST_CLASS(TTestTakeOverNode)
public:
    using TTestNode::TTestNode;

protected:
    // Giving the last entry this class makes that field count as TTestTakeOverNode's own, so
    // Assign from a plain TTestNode no longer treats it as shared.
    void GetASTFields(TastFieldsList &list) override
    {
        TTestNode::GetASTFields(list);
        list.SetASTTypes(list.Count() - 1, TTestTakeOverNode::StaticClassType());
    }
};
NV_IMPLEMENT_AST_CLASS(TTestTakeOverNode, TTestNode)

class AstTest : public ::testing::Test {
protected:
    // WalkLog outlives single calls, so each test starts with it empty before checking visit
    // orders.
    void SetUp() override { WalkLog().clear(); }

    // root(A(A1), B)
    TOwned<TTestNode> MakeTree()
    {
        // A1 hangs in A's First field, and B in root's Second.
        auto root = MakeNode(P(), "root");
        auto a = MakeNode(P(), "A");
        a->First.reset(MakeNode(P(), "A1"));
        root->First.reset(std::move(a));
        root->Second.reset(MakeNode(P(), "B"));
        return root;
    }

    // Every node in these tests is made with this provider, so an extender registered on it
    // reaches nodes created afterwards.
    TTestSyntaxProvider *P() { return FProvider.get(); }

    // Casts every node, so only lists holding TTestNode nodes may be passed.
    static QStringList Names(const TastNodesList &list)
    {
        QStringList names;
        for (TastNodeBase *node : list)
            names << static_cast<TTestNode *>(node)->Name;
        return names;
    }

    // Created with no owner; the fixture frees it after each test.
    TOwned<TTestSyntaxProvider> FProvider = Create<TTestSyntaxProvider>(nullptr);
};

// --- assignment and cloning ------------------------------------------------

TEST_F(AstTest, AssignBetweenSiblingClassesCopiesOnlySharedFields)
{
    auto left = MakeNodeOf<TTestLeftNode>(P(), "left");
    left->LeftValue = QStringLiteral("kept");
    left->Left.reset(MakeNode(P(), "own"));
    auto right = MakeNodeOf<TTestRightNode>(P(), "right");
    right->First.reset(MakeNode(P(), "rf"));
    right->Second.reset(MakeNode(P(), "rs"));
    right->Right.reset(MakeNode(P(), "rr"));
    TObject marker;
    right->SetUserReference(&marker);

    // Only the fields both classes have are copied: Name, First and Second. First becomes a new
    // node, not the source's own.
    left->Assign(right.get());

    EXPECT_EQ(left->Name, "right");
    ASSERT_TRUE(left->First);
    EXPECT_EQ(static_cast<TTestNode *>(left->First.get())->Name, "rf");
    EXPECT_NE(left->First.get(), right->First.get());
    EXPECT_EQ(static_cast<TTestNode *>(left->Second.get())->Name, "rs");
    // The field only TTestLeftNode declares ends up nil, although the source
    // holds a node of the same class in a field of its own.
    EXPECT_FALSE(left->Left);
    // LeftValue is not overwritten, the user reference travels with the copy, and the source keeps
    // its own Right.
    EXPECT_EQ(left->LeftValue, "kept");
    EXPECT_EQ(left->UserReference(), &marker);
    EXPECT_EQ(static_cast<TTestNode *>(right->Right.get())->Name, "rr");

    // From a parent-class node, the subclass's own field is cleared too.
    auto grand = MakeNodeOf<TTestGrandChildNode>(P(), "grand");
    grand->Left.reset(MakeNode(P(), "x"));
    // Assigning from left, TTestGrandChildNode gets the shared fields, and its Left is cleared.
    grand->Assign(left.get());
    EXPECT_EQ(grand->Name, "right");
    EXPECT_FALSE(grand->Left);
    EXPECT_EQ(Print(grand.get()), "right(rf rs)");
}

TEST_F(AstTest, AssignFromItselfOrFromInsideItsOwnTreeReadsNothingFreed)
{
    auto root = MakeTree();
    // Assigning a node from itself leaves the tree as it was.
    root->Assign(root.get());
    EXPECT_EQ(Print(root.get()), "root(A(A1) B)");

    // From its own child: the child is freed by the copy, the snapshot is not.
    root->Assign(root->First.get());
    EXPECT_EQ(Print(root.get()), "A(A1)");

    // A child assigned from its ancestor takes a copy of the whole old tree.
    auto tree = MakeTree();
    TTestNode *a = static_cast<TTestNode *>(tree->First.get());
    // a takes root's name and copies of A(A1) and B. Root's First is still a, so the copy prints
    // nested inside root.
    a->Assign(tree.get());
    EXPECT_EQ(Print(tree.get()), "root(root(A(A1) B) B)");
}

TEST_F(AstTest, AssignFromSomethingElseRaisesTheConversionError)
{
    auto node = MakeNode(P(), "n");
    TWideStringList list;
    try {
        node->Assign(&list);
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        // The message names the source class first and the target class second.
        EXPECT_EQ(e.Message(), "Cannot assign a TWideStringList to a TTestNode");
    }
    // A null source fails an assertion rather than raising the conversion error.
    EXPECT_THROW(node->Assign(nullptr), EAssertionFailed);
}

TEST_F(AstTest, CloneIsAnIndependentDeepCopyOfTheSameClass)
{
    auto source = MakeNodeOf<TTestLeftNode>(P(), "src");
    source->First.reset(MakeTree());
    source->Left.reset(MakeNode(P(), "l"));
    source->LeftValue = QStringLiteral("v");

    // The clone is made with the source's own class and provider.
    TOwned<TastNode> clone = source->Clone();
    ASSERT_TRUE(clone->Is<TTestLeftNode>());
    auto *copy = static_cast<TTestLeftNode *>(clone.get());
    EXPECT_EQ(copy->SyntaxProvider(), P());
    EXPECT_EQ(copy->LeftValue, "v");
    EXPECT_NE(copy->First.get(), source->First.get());
    EXPECT_NE(copy->Left.get(), source->Left.get());

    TastNodesList original, copied;
    source->GetMyChildrenRecursive(original);
    copy->GetMyChildrenRecursive(copied);
    // Both walks run in the same order, so the pairs line up: equal counts, and no node shared.
    ASSERT_EQ(original.size(), copied.size());
    for (qsizetype i = 0; i < original.size(); ++i)
        EXPECT_NE(original[i], copied[i]);

    QString before = Print(copy);
    // Freeing the source leaves the clone unchanged, so the clone owns everything it prints.
    source.reset();
    EXPECT_EQ(Print(copy), before);
    EXPECT_EQ(before, "src(root(A(A1) B))");
}

// --- walks -------------------------------------------------------------------

TEST_F(AstTest, TraversalsAndChildListsFollowTheirOrders)
{
    auto root = MakeTree();
    QStringList visited;
    auto proc = TastTraverseProc::FromCallable(
        [&visited](TastNodeBase *node) { visited << static_cast<TTestNode *>(node)->Name; });

    // The depth-first walk leaves out the node it starts from and finishes A's subtree before
    // going on to B.
    root->TraverseASTTreeDepthFirst(proc);
    EXPECT_EQ(visited, QStringList({"A", "A1", "B"}));
    visited.clear();
    // The sibling-first walk visits all of root's children before going a level deeper.
    root->TraverseASTTreeSiblingFirst(proc);
    EXPECT_EQ(visited, QStringList({"A", "B", "A1"}));
    visited.clear();
    // A leaf has nothing to visit.
    MakeNode(P(), "leaf")->TraverseASTTreeDepthFirst(proc);
    EXPECT_TRUE(visited.isEmpty());

    TastNodesList all;
    root->GetMyChildrenRecursive(all);
    // Collecting children recursively follows the sibling-first order.
    EXPECT_EQ(Names(all), QStringList({"A", "B", "A1"}));
}

TEST_F(AstTest, RewritingWalksVisitTheNodeFirstBindingAndCountingTheChildrenFirst)
{
    auto root = MakeTree();
    // Simplifying visits each node before its children, the root included.
    root->SimplifyTreeRecursive();
    EXPECT_EQ(WalkLog(), QStringList({"simplify:root", "simplify:A", "simplify:A1", "simplify:B"}));

    WalkLog().clear();
    TastNodeRefList with, from;
    // Fixup and statistics visit the children first, then the node itself.
    root->PrepareAndFixupRecursive(with, from, nullptr);
    EXPECT_EQ(WalkLog(), QStringList({"fixup:A1", "fixup:A", "fixup:B", "fixup:root"}));

    WalkLog().clear();
    // The count 4 covers root, A, A1 and B.
    EXPECT_EQ(root->CalcStatisticsRecursive(), 4);
    EXPECT_EQ(WalkLog(), QStringList({"stats:A1", "stats:A", "stats:B", "stats:root"}));
}

TEST_F(AstTest, SubQueriesMoveIntoProxiesAndTheWalkDoesNotReenterThem)
{
    auto root = MakeNode(P(), "root");
    auto subject = MakeNodeOf<TTestSubject>(P(), "sub");
    subject->First.reset(MakeNodeOf<TTestSubject>(P(), "inner"));
    TTestSubject *subjectPtr = subject.get();
    root->First.reset(std::move(subject));
    auto holder = MakeNode(P(), "holder");
    holder->First.reset(MakeNodeOf<TTestSubject>(P(), "deep"));
    root->Second.reset(std::move(holder));
    auto list = Create<TastNodeWithList>(P());
    list->Add(MakeNodeOf<TTestSubject>(P(), "item"));
    list->Add(MakeNode(P(), "plain"));

    TObject owner;
    // The walk covers both a node's fields and a list's items, and each proxy stores the owner
    // passed in.
    root->MoveSubQueryInProxyRecursive(&owner, TTestProxy::ProxyClass());
    list->MoveSubQueryInProxyRecursive(&owner, TTestProxy::ProxyClass());

    auto *proxy = As<TTestProxy>(root->First.get());
    ASSERT_NE(proxy, nullptr);
    // The proxy holds the same subject node, not a copy.
    EXPECT_EQ(proxy->Subject.get(), subjectPtr);
    EXPECT_EQ(proxy->Owner, &owner);
    // The statement inside the moved one stays as it was.
    EXPECT_TRUE(subjectPtr->First->Is<TTestSubject>());
    // A subject under a plain node deeper in the tree is wrapped too.
    EXPECT_TRUE(static_cast<TTestNode *>(root->Second.get())->First->Is<TTestProxy>());
    EXPECT_TRUE(list->GetItems(0)->Is<TTestProxy>());
    // A list item that is no subject is left as it was.
    EXPECT_FALSE(list->GetItems(1)->Is<TTestProxy>());
    // A null proxy class fails an assertion.
    EXPECT_THROW(root->MoveSubQueryInProxy(&owner, nullptr), EAssertionFailed);
}

// --- extenders -----------------------------------------------------------------

TEST_F(AstTest, ExtendersBindByNearestClassAndFollowTheProvider)
{
    // On P only TTestNode has an extender; on other, TTestLeftNode has a different one.
    P()->RegisterExtender(TTestNode::StaticClassType(), TTestExtender::StaticClassType());
    auto other = Create<TTestSyntaxProvider>(nullptr);
    other->RegisterExtender(TTestLeftNode::StaticClassType(), TTestOtherExtender::StaticClassType());

    // Bound at creation through the class reference, by inheritance.
    TOwned<TastNodeBase> created = TTestLeftNode::StaticClassType()->Create(P());
    // Created through its class with P, the node gets TTestNode's extender, since TTestLeftNode
    // has none of its own there.
    auto *left = static_cast<TTestLeftNode *>(created.get());
    left->Name = QStringLiteral("n");
    ASSERT_NE(left->Extender(), nullptr);
    EXPECT_TRUE(left->Extender()->Is<TTestExtender>());
    // With TTestExtender the name prints in angle brackets; with TTestOtherExtender, further down,
    // it prints in braces.
    EXPECT_EQ(Print(left), "<n>");
    // A clone keeps the extender.
    EXPECT_EQ(Print(left->Clone().get()), "<n>");

    // Changing the provider rebinds the extender from the new provider's registrations.
    left->SetSyntaxProvider(other.get());
    EXPECT_TRUE(left->Extender()->Is<TTestOtherExtender>());
    EXPECT_EQ(Print(left), "{n}");

    auto none = Create<TTestSyntaxProvider>(nullptr);
    left->SetSyntaxProvider(none.get());
    // A provider without registrations leaves the node with no extender, so it prints the bare
    // name.
    EXPECT_EQ(left->Extender(), nullptr);
    EXPECT_EQ(Print(left), "n");

    // After copying from a sibling class the node carries its own class's
    // extender, not the source's.
    P()->RegisterExtender(TTestRightNode::StaticClassType(), TTestOtherExtender::StaticClassType());
    auto right = MakeNodeOf<TTestRightNode>(P(), "r");
    EXPECT_TRUE(right->Extender()->Is<TTestOtherExtender>());
    auto target = MakeNodeOf<TTestLeftNode>(other.get(), "t");
    // Assign brings P over from the source, and the extender is then looked up for target's own
    // class on P. TTestLeftNode has none there, so TTestNode's TTestExtender is used, not the
    // source's TTestOtherExtender.
    target->Assign(right.get());
    EXPECT_EQ(target->SyntaxProvider(), P());
    EXPECT_TRUE(target->Extender()->Is<TTestExtender>());
    EXPECT_EQ(Print(target.get()), "<r>");
}

TEST_F(AstTest, EditPropsEditsAClone)
{
    auto node = MakeNode(P(), "n");
    node->First.reset(MakeNode(P(), "child"));
    // With no extender and nothing passed, EditProps reports no change and leaves the node alone.
    EXPECT_FALSE(node->EditProps(nullptr));
    EXPECT_EQ(node->Name, "n");
    TObject accept;
    // With an object passed, the edit is made on a clone that is then copied back, child included.
    EXPECT_TRUE(node->EditProps(&accept));
    EXPECT_EQ(Print(node.get()), "n-edited(child)");

    P()->RegisterExtender(TTestNode::StaticClassType(), TTestExtender::StaticClassType());
    // The node was made before the registration, so UpdateExtender binds it.
    node->UpdateExtender();
    // The extender's edit applies even with nothing passed.
    EXPECT_TRUE(node->EditProps(nullptr));
    EXPECT_EQ(node->Name, "by-extender");
}

// --- lists -----------------------------------------------------------------------

TEST_F(AstTest, ListShortcutsInsertSpacesBeforeTheirTokens)
{
    auto list = Create<TastNodeWithList>(P());
    list->AddKeyword(QStringLiteral("Select"));
    // Passing true inserts a space node before the token.
    list->AddIdentifier(QStringLiteral("a"), true);
    // AddSymbol adds no space, so the comma sits right after a.
    list->AddSymbol(QStringLiteral(","));
    // An identifier holding a blank prints quoted; the last argument is the weight of the space
    // placed before it.
    list->AddIdentifier(QStringLiteral("my col"), true, 2);
    EXPECT_EQ(Print(list.get()), "Select a, \"my col\"");

    // Inserting with a space adds two items: the space at 3 with weight 1, and the identifier at
    // 4.
    list->InsertIdentifier(3, QStringLiteral("b"), true, 1);
    ASSERT_TRUE(list->GetItems(3)->Is<TastNodeSpace>());
    EXPECT_EQ(static_cast<TastNodeSpace *>(list->GetItems(3))->Weight(), 1);
    ASSERT_TRUE(list->GetItems(4)->Is<TastTokenIdentifier>());
    EXPECT_EQ(Print(list.get()), "Select a b, \"my col\"");

    // Passing false adds no space, so x runs into Select.
    list->InsertKeyword(0, QStringLiteral("x"), false);
    EXPECT_EQ(Print(list.get()), "xSelect a b, \"my col\"");
    // Items added through the shortcuts carry the list's provider.
    EXPECT_EQ(list->GetItems(4)->SyntaxProvider(), P());
}

TEST_F(AstTest, ListGrownWithEmptyEntriesPrintsAndWalksWithoutThem)
{
    auto list = Create<TastNodeWithList>(P());
    list->AddKeyword(QStringLiteral("a"));
    // Growing the count leaves empty entries, here 1 and 2, until one is set; the next SetCount
    // adds an empty entry 3.
    list->SetCount(3);
    list->SetItems(2, Create<TastTokenKeyword>(P(), QStringLiteral("b")));
    list->SetCount(4);
    auto comma = Create<TastTokenSymbol>(P(), QStringLiteral(","));

    TSQLBuilderFastLease builder;
    builder->BeginBuild();
    // BuildList puts the separator only between present items, so the empty entries give neither
    // text nor extra commas.
    list->BuildList(builder.Get(), builder->MainQueryFormat(), comma.get());
    builder->EndBuild();
    EXPECT_EQ(builder->ResultSQL(), "a,b");
    EXPECT_EQ(Print(list.get()), "ab");

    TastNodesList children;
    list->GetMyChildrenRecursive(children);
    // Only the two present items count as children.
    EXPECT_EQ(children.size(), 2);
    // The simplifying walk and the provider change both pass over the empty entries without
    // failing.
    list->SimplifyTreeRecursive();
    list->SetSyntaxProvider(nullptr);

    TOwned<TastNode> clone = list->Clone();
    auto *copy = static_cast<TastNodeWithList *>(clone.get());
    // The clone keeps the count and the empty entries in their places.
    ASSERT_EQ(copy->GetCount(), 4);
    EXPECT_EQ(copy->GetItems(1), nullptr);
    EXPECT_EQ(copy->GetItems(3), nullptr);

    list->SetCount(1);
    EXPECT_EQ(Print(list.get()), "a");
    // Shrinking drops the entries past the new count; reading past it, or setting a negative
    // count, raises EListError.
    EXPECT_THROW(list->GetItems(1), EListError);
    EXPECT_THROW(list->SetCount(-1), EListError);
}

TEST_F(AstTest, BuildSQLListSeparatesItemsByTheListFormat)
{
    auto list = Create<TastNodeWithList>(P());
    list->AddIdentifier(QStringLiteral("a"));
    auto comma = Create<TastTokenSymbol>(P(), QStringLiteral(","));
    TSQLBuilder builder;
    TSQLBuilderItemsListFormat format(nullptr);

    builder.BeginBuild();
    list->BuildSQLList(&builder, builder.MainQueryFormat(), &format, comma.get());
    builder.EndBuild();
    // A single item gets no separator.
    EXPECT_EQ(builder.ResultSQL(), "a");

    list->AddIdentifier(QStringLiteral("b"));
    builder.BeginBuild();
    list->BuildSQLList(&builder, builder.MainQueryFormat(), &format, comma.get());
    builder.EndBuild();
    // Between items the comma is followed by a blank.
    EXPECT_EQ(builder.ResultSQL(), "a, b");

    format.SetNewLineAfterItem(true);
    builder.BeginBuild();
    list->BuildSQLList(&builder, builder.MainQueryFormat(), &format, comma.get());
    builder.EndBuild();
    // With a line break after each item, the blank becomes CRLF.
    EXPECT_EQ(builder.ResultSQL(), "a,\r\nb");
}

TEST_F(AstTest, ListsOwnTakeOutAndCheckTheirItems)
{
    auto list = Create<TastIdentifiersList>(P());
    list->Add(Create<TastTokenIdentifier>(P(), QStringLiteral("a"), false));
    list->Add(Create<TastTokenIdentifier>(P(), QStringLiteral("b"), false));
    // Even through the base class's Add, an item of another class than the list's fails an
    // assertion.
    EXPECT_THROW(static_cast<TastNodeWithList *>(list.get())->Add(Create<TastTokenKeyword>(P(), QStringLiteral("k"))),
                 EAssertionFailed);
    EXPECT_EQ(list->GetCount(), 2);

    // Extract hands the item over and removes it from the list.
    TOwned<TastTokenIdentifier> taken = list->Extract(0);
    EXPECT_EQ(taken->Text(), "a");
    EXPECT_EQ(list->GetCount(), 1);
    // An item no longer in the list is neither extracted nor removed, giving nullptr and -1.
    EXPECT_EQ(list->Extract(taken.get()), nullptr);
    EXPECT_EQ(list->Remove(taken.get()), -1);
    // Remove returns the index the item had.
    EXPECT_EQ(list->Remove(list->GetItems(0)), 0);
    EXPECT_EQ(list->GetCount(), 0);
    // Inserting past the end of an empty list raises EListError.
    EXPECT_THROW(list->Insert(2, std::move(taken)), EListError);

    // A clone keeps the item class of the list it was made from.
    auto generic = Create<TastNodeWithList>(P(), TastTokenKeyword::StaticClassType());
    TOwned<TastNode> copy = generic->Clone();
    EXPECT_EQ(static_cast<TastNodeWithList *>(copy.get())->ItemClass(), TastTokenKeyword::StaticClassType());
}

// --- collections ---------------------------------------------------------------

TEST_F(AstTest, ClonedCollectionKeepsItsItemClass)
{
    auto collection = Create<TastNodeWithCollection>(P(), TastTokenKeyword::StaticClassType());
    // Add creates an item of the collection's item class.
    static_cast<TastToken *>(collection->Add())->SetText(QStringLiteral("one"));
    static_cast<TastToken *>(collection->Add())->SetText(QStringLiteral("two"));

    TOwned<TastNode> clone = collection->Clone();
    auto *copy = static_cast<TastNodeWithCollection *>(clone.get());
    EXPECT_EQ(copy->ItemClass(), TastTokenKeyword::StaticClassType());
    ASSERT_EQ(copy->GetCount(), 2);
    EXPECT_TRUE(copy->GetItems(1)->Is<TastTokenKeyword>());
    EXPECT_NE(copy->GetItems(1), collection->GetItems(1));
    EXPECT_EQ(static_cast<TastToken *>(copy->GetItems(0))->Text(), "one");
    EXPECT_TRUE(copy->Add()->Is<TastTokenKeyword>());

    // Changing the item class converts the existing items and keeps their text.
    copy->SetItemClass(TastTokenSymbol::StaticClassType());
    EXPECT_TRUE(copy->GetItems(0)->Is<TastTokenSymbol>());
    EXPECT_EQ(static_cast<TastToken *>(copy->GetItems(1))->Text(), "two");

    // Growing creates items of the current class, unlike a list, which leaves empty entries.
    copy->SetCount(5);
    EXPECT_TRUE(copy->GetItems(4)->Is<TastTokenSymbol>());
    copy->SetCount(1);
    EXPECT_EQ(copy->GetCount(), 1);

    auto withoutClass = Create<TastNodeWithCollection>(P());
    // A collection without an item class cannot add, and passing a null class fails already at
    // creation.
    EXPECT_THROW(withoutClass->Add(), EAssertionFailed);
    EXPECT_THROW(Create<TastNodeWithCollection>(P(), nullptr), EAssertionFailed);
}

TEST_F(AstTest, IdentifiersCollectionComparesByTheProvider)
{
    auto names = Create<TSQLIdentifiersCollection>(P());
    names->AddIdentifier(QStringLiteral("dbo"));
    names->AddIdentifier(QStringLiteral("my schema"));
    // A name holding a blank is stored as case-sensitive.
    EXPECT_TRUE(names->GetItems(1)->CaseSensitive());
    // Under the test provider, the unquoted dbo matches DBO and the quoted upper-case form, but
    // not the quoted lower-case one.
    EXPECT_TRUE(names->ContainsSameIdStr(QStringLiteral("DBO")));
    EXPECT_TRUE(names->ContainsSameIdStr(QStringLiteral("\"DBO\"")));
    EXPECT_FALSE(names->ContainsSameIdStr(QStringLiteral("\"dbo\"")));
    EXPECT_TRUE(names->ContainsSameIdStr(QStringLiteral("my schema")));
    // An empty name never matches.
    EXPECT_FALSE(names->ContainsSameIdStr(QString()));

    auto noProvider = Create<TSQLIdentifiersCollection>(nullptr);
    // Comparing needs a provider; without one it fails an assertion.
    EXPECT_THROW(noProvider->ContainsSameIdStr(QStringLiteral("x")), EAssertionFailed);
}

TEST_F(AstTest, SimpleSQLCarriesDefaultNamesIntoTheBuilderWithoutTheirProvider)
{
    auto db = Create<TSQLQualifiedName>(P());
    db->AddName(QStringLiteral("db"));
    auto schemas = Create<TSQLIdentifiersCollection>(P());
    schemas->AddIdentifier(QStringLiteral("dbo"));

    TSQLBuilder builder;
    // The builder keeps copies with the provider taken off, on both the name and its items, so
    // freeing db leaves them intact.
    builder.SetDefaultDatabaseName(db.get());
    builder.SetDefaultSchemaNames(schemas.get());
    ASSERT_EQ(builder.DefaultDatabaseName()->GetCount(), 1);
    EXPECT_EQ(builder.DefaultDatabaseName()->SyntaxProvider(), nullptr);
    EXPECT_EQ(builder.DefaultDatabaseName()->GetItems(0)->SyntaxProvider(), nullptr);
    EXPECT_EQ(builder.DefaultSchemaNames()->GetCount(), 1);
    db.reset();
    EXPECT_EQ(builder.DefaultDatabaseName()->GetQualifiedName(), "db");
    // Setting null empties the stored names; the getters still return objects, each with count 0.
    builder.SetDefaultDatabaseName(nullptr);
    builder.SetDefaultSchemaNames(nullptr);
    EXPECT_EQ(builder.DefaultDatabaseName()->GetCount(), 0);
    EXPECT_EQ(builder.DefaultSchemaNames()->GetCount(), 0);
}

// --- field registrations ----------------------------------------------------

TEST_F(AstTest, FieldsSetWhileRegisteringDecideWalksAndCopies)
{
    // Entries pointed at other fields: every walk and the destruction follow
    // the new order.
    auto reordered = MakeNodeOf<TTestReorderedNode>(P(), "r");
    reordered->First.reset(MakeNode(P(), "f"));
    reordered->Second.reset(MakeNode(P(), "s"));
    TastNodesList children;
    reordered->GetMyChildren(children);
    // The children come back in the new order.
    EXPECT_EQ(Names(children), QStringList({"s", "f"}));
    WalkLog().clear();
    reordered->SimplifyTreeRecursive();
    EXPECT_EQ(WalkLog(), QStringList({"simplify:r", "simplify:s", "simplify:f"}));
    TOwned<TastNode> copy = reordered->Clone();
    // Each entry still names its own field, so the clone holds f in First and s in Second.
    EXPECT_EQ(Print(copy.get()), "r(f s)");

    // A field taken over by the subclass is no longer one TTestNode shares:
    // assigning from a TTestNode copies the first field and clears the
    // second, while two nodes of the subclass copy both.
    auto plain = MakeNode(P(), "p");
    plain->First.reset(MakeNode(P(), "pf"));
    plain->Second.reset(MakeNode(P(), "ps"));
    auto owner = MakeNodeOf<TTestTakeOverNode>(P(), "o");
    // This child is dropped by the Assign below, since the taken-over field is cleared.
    owner->Second.reset(MakeNode(P(), "kept?"));
    owner->Assign(plain.get());
    EXPECT_EQ(Print(owner.get()), "p(pf)");
    auto other = MakeNodeOf<TTestTakeOverNode>(P(), "t");
    other->First.reset(MakeNode(P(), "tf"));
    other->Second.reset(MakeNode(P(), "ts"));
    // Between two nodes of the subclass both fields are shared, so both are copied.
    owner->Assign(other.get());
    EXPECT_EQ(Print(owner.get()), "t(tf ts)");
}

TEST_F(AstTest, FieldsListGrowsBySixteenAndKeepsItsEntries)
{
    auto node = MakeNode(P(), "n");
    TastFieldsList list(node.get());
    EXPECT_EQ(list.GetCapacity(), 0);
    for (int i = 0; i < 17; ++i) {
        // Entries alternate First and Second, and Add returns each entry's index. Capacity grows
        // in steps of sixteen: from 0 to 16 on the first Add, and to 32 on the seventeenth.
        EXPECT_EQ(list.Add(i % 2 ? node->Second : node->First, TTestNode::StaticClassType()), i);
        EXPECT_EQ(list.GetCapacity(), i < 16 ? 16 : 32) << i;
    }
    // The entries name fields, not values, so GetASTFields reads the children set here after
    // registering.
    node->First.reset(MakeNode(P(), "f"));
    node->Second.reset(MakeNode(P(), "s"));
    auto name = [&](qsizetype i) { return static_cast<TTestNode *>(list.GetASTFields(node.get(), i).get())->Name; };

    list.SetCapacity(40);
    EXPECT_EQ(list.GetCapacity(), 40);
    // AddSpace adds sixteen to the capacity set before it, so 40 becomes 56.
    list.AddSpace();
    EXPECT_EQ(list.GetCapacity(), 56);
    // Shrinking to the count keeps every entry; index 15 is odd, so it names Second, and 16 names
    // First.
    list.SetCapacity(17);
    ASSERT_EQ(list.Count(), 17);
    EXPECT_EQ(name(0), "f");
    EXPECT_EQ(name(15), "s");
    EXPECT_EQ(name(16), "f");
    EXPECT_EQ(list.GetASTTypes(16), TTestNode::StaticClassType());

    // Fewer entries than are registered would leave fields nobody frees;
    // entries past the registered ones do not exist.
    EXPECT_THROW(list.SetCapacity(16), EAssertionFailed);
    // The failed shrink leaves the capacity at 17.
    EXPECT_EQ(list.GetCapacity(), 17);
    // Index 17 equals the count, so it lies past the last entry.
    EXPECT_THROW(list.SetASTTypes(17, TTestNode::StaticClassType()), EAssertionFailed);
    EXPECT_THROW(list.SetASTFields(-1, node->First), EAssertionFailed);
    // An entry can be pointed at another field and given another class after it was added.
    list.SetASTFields(16, node->Second);
    list.SetASTTypes(16, TTestLeftNode::StaticClassType());
    EXPECT_EQ(name(16), "s");
    EXPECT_EQ(list.GetASTTypes(16), TTestLeftNode::StaticClassType());
}

} // namespace
} // namespace nvqb::test
