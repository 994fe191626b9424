/*
 * Tests of the class library's object model: method-pointer equality, class names and inheritance
 * checks, assertion messages, and component ownership and free notification. TTestComponent
 * appends its name to a shared log just before destruction and drops its Peer when told that peer
 * is being removed, so the tests can read destruction order and cleared links directly. Listener
 * gives method pointers two objects and two methods to bind. Components built with new get their
 * owner in the constructor and have AfterConstruction called by hand before use.
 */
#include "classlib/Assert.h"
#include "classlib/Component.h"
#include "classlib/ComponentRef.h"
#include "classlib/Method.h"

#include <gtest/gtest.h>

using namespace nvqb;

namespace {

// Two methods with one signature let the test tell a pointer's method apart from its object; only
// Handle counts calls.
struct Listener {
    int Calls = 0;
    void Handle(TObject *) { ++Calls; }
    void Other(TObject *) {}
};

class TTestComponent : public TComponent {
    NV_DECLARE_CLASS(TTestComponent)
public:
    using TComponent::TComponent;
    TComponent *Peer = nullptr;
    QStringList *Log = nullptr;
    // Registers for free notification from the peer, so the peer's removal reaches Notification
    // and Peer is cleared; a null peer only clears the field.
    void SetPeer(TComponent *peer)
    {
        Peer = peer;
        if (peer)
            peer->FreeNotification(this);
    }

protected:
    // Calls the base first, then forgets Peer only when that exact component is being removed;
    // other removals leave it set.
    void Notification(TComponent *component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation == opRemove && component == Peer)
            Peer = nullptr;
    }
    // Logs before calling the base, so an owner's name lands in the log ahead of the components it
    // owns, as the ownership test expects.
    void BeforeDestruction() override
    {
        if (Log)
            Log->append(Name());
        TComponent::BeforeDestruction();
    }
};
NV_IMPLEMENT_CLASS(TTestComponent, TComponent)

} // namespace

TEST(MethodPointer, EqualityIsObjectAndMethod)
{
    Listener a, b;
    auto m1 = TNotifyEvent::Bind<&Listener::Handle>(&a);
    auto m2 = TNotifyEvent::Bind<&Listener::Handle>(&a);
    EXPECT_TRUE(m1 == m2);
    EXPECT_FALSE(m1 == TNotifyEvent::Bind<&Listener::Handle>(&b));
    EXPECT_FALSE(m1 == TNotifyEvent::Bind<&Listener::Other>(&a));
    EXPECT_TRUE(TNotifyEvent() == nullptr);
    m1(nullptr);
    EXPECT_EQ(a.Calls, 1);
    // Copies of one callable wrapper compare equal, while two separately made lambdas do not, even
    // with identical bodies.
    auto lambda = TNotifyEvent::FromCallable([](TObject *) {});
    auto copy = lambda;
    EXPECT_TRUE(lambda == copy);
    EXPECT_FALSE(lambda == TNotifyEvent::FromCallable([](TObject *) {}));
}

TEST(ClassInfo, NamesAndInheritance)
{
    auto c = Create<TTestComponent>(nullptr);
    EXPECT_EQ(c->ClassName(), QStringLiteral("TTestComponent"));
    EXPECT_TRUE(c->Is<TComponent>());
    EXPECT_TRUE(c->Is<TPersistent>());
    EXPECT_EQ(As<TComponent>(static_cast<TObject *>(c.get())), c.get());
    TPersistent p;
    EXPECT_EQ(As<TComponent>(&p), nullptr);
    try {
        // Assigning from an unrelated persistent class throws EConvertError naming both classes; a
        // null source is named nil.
        c->Assign(&p);
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot assign a TPersistent to a TTestComponent"));
    }
    try {
        p.Assign(nullptr);
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot assign a nil to a TPersistent"));
    }
}

TEST(Assertions, NameTheirUnitAndThrow)
{
    try {
        Assert(false, "nvAST");
        FAIL();
    } catch (const EAssertionFailed &e) {
        // Only the prefix is checked, since the message goes on with a line number.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Assertion failure (nvAST, line ")));
    }
    EXPECT_NO_THROW(Assert(true, "nvAST"));
}

TEST(Component, OwnerFreesOwnedLastFirst)
{
    QStringList log;
    auto owner = Create<TTestComponent>(nullptr);
    owner->SetName(QStringLiteral("owner"));
    owner->Log = &log;
    for (const char *name : {"first", "second", "third"}) {
        auto *c = new TTestComponent(owner.get());
        c->AfterConstruction();
        c->SetName(QString::fromLatin1(name));
        c->Log = &log;
    }
    EXPECT_EQ(owner->ComponentCount(), 3);
    // The lookup ignores case: SECOND finds the component named second.
    EXPECT_EQ(owner->FindComponent(QStringLiteral("SECOND"))->Name(), QStringLiteral("second"));
    TObject::Free(owner->Components(1));
    EXPECT_EQ(owner->ComponentCount(), 2);
    // Freeing the owner logs its own name, then its remaining components from last to first,
    // giving second, owner, third, first overall.
    owner.reset();
    EXPECT_EQ(log, QStringList({"second", "owner", "third", "first"}));
}

TEST(Component, FreeNotificationClearsReferences)
{
    auto provider = Create<TTestComponent>(nullptr);
    auto user1 = Create<TTestComponent>(nullptr);
    auto user2 = Create<TTestComponent>(nullptr);
    user1->SetPeer(provider.get());
    user2->SetPeer(provider.get());
    provider.reset();
    EXPECT_EQ(user1->Peer, nullptr);
    EXPECT_EQ(user2->Peer, nullptr);

    // The link is cut both ways: freeing the user first leaves nothing dangling.
    auto provider2 = Create<TTestComponent>(nullptr);
    auto user3 = Create<TTestComponent>(nullptr);
    user3->SetPeer(provider2.get());
    user3.reset();
    provider2.reset();

    // Moving a component to another owner.
    auto a = Create<TTestComponent>(nullptr);
    auto b = Create<TTestComponent>(nullptr);
    auto *child = new TTestComponent(a.get());
    child->AfterConstruction();
    // Inserting into b also takes the child out of a's list, so it has one owner at a time.
    b->InsertComponent(child);
    EXPECT_EQ(child->Owner(), b.get());
    EXPECT_EQ(a->ComponentCount(), 0);
    EXPECT_EQ(b->ComponentCount(), 1);
}

TEST(Component, AReferenceHeldOutsideComponentsReadsNilOnceTheComponentGoes)
{
    // Freed, deleted without Free, or with its owner: the reference reads
    // nil and its holder hears of it once.
    enum End { Free, Delete, Owner };
    for (End end : {Free, Delete, Owner}) {
        TOwned<TTestComponent> owner = Create<TTestComponent>(nullptr);
        // Only in the Owner case does the component belong to owner, so resetting owner is what
        // frees it.
        auto *component = new TTestComponent(end == Owner ? owner.get() : nullptr);
        component->AfterConstruction();
        TComponentRef<TTestComponent> ref;
        int heard = 0;
        ref.SetOnFreed([&] { ++heard; });
        ref.reset(component);
        EXPECT_EQ(ref.get(), component);
        if (end == Free)
            TObject::Free(component);
        else if (end == Delete)
            delete component;
        else
            owner.reset();
        EXPECT_EQ(ref.get(), nullptr) << end;
        EXPECT_FALSE(ref) << end;
        EXPECT_EQ(heard, 1) << end;
    }

    // Dropping or moving the reference tells nothing; a reference that goes
    // first leaves its last component nothing to tell.
    TOwned<TTestComponent> a = Create<TTestComponent>(nullptr);
    TOwned<TTestComponent> b = Create<TTestComponent>(nullptr);
    int heard = 0;
    {
        TComponentRef<TTestComponent> ref;
        ref.SetOnFreed([&] { ++heard; });
        // Re-pointing the reference to b detaches it from a, so freeing a next neither clears it
        // nor fires the callback.
        ref.reset(a.get());
        ref.reset(b.get());
        a.reset();
        EXPECT_EQ(ref.get(), b.get());
    }
    b.reset();
    EXPECT_EQ(heard, 0);
}
