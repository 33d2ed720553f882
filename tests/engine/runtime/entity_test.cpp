// Entities: geometry, placement and redraw, children and how they follow.
#include <gtest/gtest.h>

#include <functional>

#include "engine/runtime/entity_kinds.h"
#include "tests/engine/runtime/world_fixture.h"

namespace {

using EntityTest = WorldTest;

// The expected values fit halves rounded up first and the diagonal rounded to the nearest
// afterwards: 3 x 5 gives halves 2 and 3, a root of 13 near 3.6, and so 4. 10 x 10 gives 7.07 and
// so 7. A zero or negative side gives 0 whatever the other side is.
TEST(EntityRadius, HalvesAreRoundedUpAndEmptySizesHaveNone)
{
    struct Case {
        int32_t w, h, radius;
    } cases[] = {{0, 5, 0}, {5, 0, 0}, {-3, 5, 0}, {3, 5, 4}, {10, 10, 7}, {1, 1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(EntityRadius(c.w, c.h), c.radius) << c.w << " x " << c.h;
}

TEST_F(EntityTest, InitKeepsTheGeometryAndLeavesThePictureOut)
{
    // The odd sizes show the rounding of the halves. Width 3 counts as 2 to each side of x 10,
    // giving 8 and 12, and height 5 as 3 to each side of y 20, giving 17 and 23. The edges ignore
    // the 45 degree angle.
    Entity* e = world.CreateEntity(kEntityImage, "name", 10, 20, 3, 5, 45.0, 7, 0, 0.5);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetX(), 10);
    EXPECT_EQ(e->GetY(), 20);
    EXPECT_EQ(e->GetLayer(), 7);
    EXPECT_EQ(e->Geometry().radius, 4);
    EXPECT_EQ(e->GetAngle(), 45.0);
    EXPECT_EQ(e->GetAlpha(), 0.5);
    EXPECT_EQ(e->IsVisible(), 0);
    // An image entity starts without a picture, and its starting geometry does not count as a
    // change, so it is not dirty yet.
    EXPECT_EQ(e->GetPicture(), nullptr);
    EXPECT_EQ(e->IsDirty(), 0);
    EXPECT_EQ(e->GetLeft(), 8);
    EXPECT_EQ(e->GetRight(), 12);
    EXPECT_EQ(e->GetTop(), 17);
    EXPECT_EQ(e->GetBottom(), 23);
}

TEST_F(EntityTest, RotatingAboutAPointTurnsTheCentreCounterClockwise)
{
    Entity* e = Loose(10, 0, 4, 4);
    // y grows downwards, so a positive angle takes a point right of the pivot to above it: (10, 0)
    // becomes (0, -10). The entity's own angle grows by the same 90 degrees.
    e->RotateAbout(0, 0, 90.0);
    EXPECT_EQ(e->GetX(), 0);
    EXPECT_EQ(e->GetY(), -10);
    EXPECT_EQ(e->GetAngle(), 90.0);
    EXPECT_EQ(e->IsDirty(), 1);
}

TEST_F(EntityTest, ChildrenFollowOnlyTheOperationsTheirFlagsName)
{
    struct Case {
        const char* name;
        uint32_t flag;
        // The operation runs on the parent, while the check below is put to both children.
        std::function<void(Entity&)> op;
        std::function<bool(const Entity&)> changed;
    };
    // Moves, layers and sizes reach a child as differences: SetLayer(11) on a parent at 2 adds 9,
    // so a child at 3 ends at 12, and SetSize(20, 20) on 10 x 10 adds 10 to a child of 6 x 6.
    // ScaleSize hands on its factors instead, making 6 x 6 into 12 x 3, and opacity is taken over
    // as it is.
    const Case cases[] = {
        {"MoveBy", kFollowPosition, [](Entity& e) { e.MoveBy(5, -3); },
         [](const Entity& c) { return c.GetX() == 45 && c.GetY() == 37; }},
        {"MoveTo", kFollowPosition, [](Entity& e) { e.MoveTo(0, 0); },
         [](const Entity& c) { return c.GetX() == 20 && c.GetY() == 20; }},
        {"ChangeLayer", kFollowZ, [](Entity& e) { e.ChangeLayer(4); }, [](const Entity& c) { return c.GetLayer() == 7; }},
        {"SetLayer", kFollowZ, [](Entity& e) { e.SetLayer(11); }, [](const Entity& c) { return c.GetLayer() == 12; }},
        {"ResizeBy", kFollowSize, [](Entity& e) { e.ResizeBy(2, 4); },
         [](const Entity& c) { return c.GetWidth() == 8 && c.GetHeight() == 10; }},
        {"SetSize", kFollowSize, [](Entity& e) { e.SetSize(20, 20); },
         [](const Entity& c) { return c.GetWidth() == 16 && c.GetHeight() == 16; }},
        {"ScaleSize", kFollowSize, [](Entity& e) { e.ScaleSize(2.0, 0.5); },
         [](const Entity& c) { return c.GetWidth() == 12 && c.GetHeight() == 3; }},
        {"SetAlpha", kFollowAlpha, [](Entity& e) { e.SetAlpha(0.25); }, [](const Entity& c) { return c.GetAlpha() == 0.25; }},
        {"Hide", kFollowVisibility, [](Entity& e) { e.Hide(); }, [](const Entity& c) { return c.IsVisible() == 0; }},
        {"SetClipRect", kFollowClip, [](Entity& e) { e.SetClipRect(RECT{1, 2, 3, 4}); },
         [](const Entity& c) { return (c.Geometry().flags & kDrawClipRect) && c.Geometry().clip.right == 3; }},
        {"SetMouseReception", kFollowMouse, [](Entity& e) { e.SetMouseReception(1); },
         [](const Entity& c) { return c.TakesMouse() == 1; }},
        {"RotateBy", kFollowRotation, [](Entity& e) { e.RotateBy(90.0); },
         [](const Entity& c) { return c.GetAngle() == 90.0; }},
    };
    for (const Case& c : cases) {
        // Each case gets new entities, because the expected values count from these starting
        // positions, sizes and layers.
        Entity* parent = world.CreateEntity(kEntityPlain, "", 20, 20, 10, 10, 0.0, 2, 1, 1.0);
        Entity* follower = world.CreateEntity(kEntityPlain, "", 40, 40, 6, 6, 0.0, 3, 1, 1.0);
        Entity* other = world.CreateEntity(kEntityPlain, "", 40, 40, 6, 6, 0.0, 3, 1, 1.0);
        ASSERT_EQ(parent->AddChild(follower, c.flag), 1);
        // This child carries the complement of the tested flag, so a follow wired to the wrong
        // flag shows up. Two bits stay out: a hide-only entry would react to Hide by itself, and a
        // restricted one can be refused by AddChild, which would spoil the count of 2.
        ASSERT_EQ(parent->AddChild(other, ~c.flag & ~(kFollowRestricted | kFollowHideOnly)), 2);
        c.op(*parent);
        EXPECT_TRUE(c.changed(*follower)) << c.name << ": the follower did not follow";
        EXPECT_FALSE(c.changed(*other)) << c.name << ": an entry without the flag followed";
    }
}

TEST_F(EntityTest, ChildrenThatFollowPositionAndRotationTurnRigidly)
{
    Entity* parent = Loose(0, 0, 10, 10);
    Entity* child = Loose(10, 0, 4, 4);
    Entity* grandchild = Loose(20, 0, 4, 4);
    // With both flags a child swings around its parent's centre as well as turning itself.
    parent->AddChild(child, kFollowPosition | kFollowRotation);
    child->AddChild(grandchild, kFollowPosition | kFollowRotation);
    parent->RotateBy(90.0);
    EXPECT_EQ(child->GetX(), 0);
    EXPECT_EQ(child->GetY(), -10);
    // The grandchild turns about the root's centre, keeping its distance of 20. Its angle is 90
    // and not 180, so the turn reaches it once through the chain.
    EXPECT_EQ(grandchild->GetX(), 0);
    EXPECT_EQ(grandchild->GetY(), -20);
    EXPECT_EQ(grandchild->GetAngle(), 90.0);
    // SetAngle passes on the difference, here -90, which brings the chain back to where it began.
    parent->SetAngle(0.0);
    EXPECT_EQ(child->GetX(), 10);
    EXPECT_EQ(child->GetY(), 0);
    EXPECT_EQ(grandchild->GetAngle(), 0.0);
}

TEST_F(EntityTest, HideOnlyChildrenComeBackOnlyWhenTheParentHidThem)
{
    Entity* parent = Loose(0, 0, 10, 10);
    Entity* shown = Loose(0, 0, 4, 4);
    // This child is invisible before the parent hides, which is the state that Show must leave
    // alone.
    Entity* hidden = world.CreateEntity(kEntityPlain, "", 0, 0, 4, 4, 0.0, 1, 0, 1.0);
    parent->AddChild(shown, kFollowHideOnly);
    parent->AddChild(hidden, kFollowHideOnly);
    parent->Hide();
    EXPECT_EQ(shown->IsVisible(), 0);
    // Hide puts the mark on the entries it really hid. Show brings back the marked children and
    // clears the mark, so the next Hide starts afresh.
    EXPECT_EQ(parent->GetChildEntry(0)->flags & kFollowHiddenMark, kFollowHiddenMark);
    EXPECT_EQ(parent->GetChildEntry(1)->flags & kFollowHiddenMark, 0u);
    parent->Show();
    EXPECT_EQ(shown->IsVisible(), 1);
    EXPECT_EQ(hidden->IsVisible(), 0);
    EXPECT_EQ(parent->GetChildEntry(0)->flags & kFollowHiddenMark, 0u);
}

TEST_F(EntityTest, ScaleSizeTruncatesAndByOneChangesNothing)
{
    Entity* e = Loose(0, 0, 7, 9);
    e->ScaleSize(1.0, 1.0);
    EXPECT_EQ(e->IsDirty(), 0);
    // 7 times 0.5 is 3.5, which is cut to 3 rather than rounded to 4.
    e->ScaleSize(0.5, 1.0);
    EXPECT_EQ(e->GetWidth(), 3);
    EXPECT_EQ(e->GetHeight(), 9);
    EXPECT_EQ(e->IsDirty(), 1);
}

// The dirty mark stands for geometry that has to be sent again. Opacity and visibility reach the
// screen on a Redraw without it, while a change of the drawing flags needs it.
TEST_F(EntityTest, OpacityAndVisibilityDoNotMarkDirty)
{
    Entity* e = Loose(0, 0, 7, 9);
    e->SetAlpha(0.5);
    e->Hide();
    e->Show();
    EXPECT_EQ(e->IsDirty(), 0);
    e->SetFlags(kDrawSmooth);
    EXPECT_EQ(e->IsDirty(), 1);
}

TEST_F(EntityTest, AttachingAChildThatHasAParentMovesIt)
{
    Entity* a = Loose();
    Entity* b = Loose();
    Entity* child = Loose();
    Entity* other = Loose();
    a->AddChild(other, 0);
    a->AddChild(child, 0);
    // AddChild returns the number of children after the call. It takes the child off its old
    // parent first, so an entity is never listed under two parents.
    EXPECT_EQ(b->AddChild(child, kFollowPosition), 1);
    EXPECT_EQ(a->GetChildCount(), 1);
    EXPECT_EQ(a->GetChild(0), other);
    EXPECT_EQ(child->GetParent(), b);
}

TEST_F(EntityTest, TheEleventhChildGrowsTheListByTen)
{
    Entity* parent = Loose();
    for (int i = 0; i < 10; ++i)
        parent->AddChild(Loose(), 0);
    // Ten children fit without growth. The next one raises the capacity by ten, and removing all
    // children keeps that room for later use.
    EXPECT_EQ(parent->GetChildCapacity(), 10);
    EXPECT_EQ(parent->AddChild(Loose(), 0), 11);
    EXPECT_EQ(parent->GetChildCapacity(), 20);
    parent->RemoveAllChildren();
    EXPECT_EQ(parent->GetChildCount(), 0);
    EXPECT_EQ(parent->GetChildCapacity(), 20);
}

TEST_F(EntityTest, AChildCannotBeTheEntityItselfOrOneOfItsAncestors)
{
    Entity* a = Loose();
    Entity* b = Loose();
    Entity* c = Loose();
    a->AddChild(b, kFollowPosition);
    b->AddChild(c, kFollowPosition);
    // The refused pairs cover the entity itself, its grandparent, its direct parent and null. A
    // refusal returns 0, which cannot be mistaken for the count that a successful call returns.
    EXPECT_EQ(a->AddChild(a, kFollowPosition), 0);
    EXPECT_EQ(c->AddChild(a, kFollowPosition), 0);
    EXPECT_EQ(c->AddChild(b, kFollowPosition), 0);
    EXPECT_EQ(a->AddChild(nullptr, 0), 0);
    a->MoveBy(1, 1);  // would never end with a cycle
    EXPECT_EQ(c->GetX(), 1);
    // A grandchild may still move up to its grandparent.
    EXPECT_EQ(a->AddChild(c, 0), 2);
    // Moving up also takes the entry away from the former parent in between.
    EXPECT_EQ(b->GetChildCount(), 0);
}

TEST_F(EntityTest, ChildEntriesAreFoundByTheChildsId)
{
    Entity* parent = Loose();
    Entity* first = Loose();
    Entity* second = Loose();
    parent->AddChild(first, kFollowPosition);
    parent->AddChild(second, kFollowPosition);
    // Setting adds bits to those already there and clearing takes bits away. Both return the flags
    // that result, or 0 when no child has the id.
    EXPECT_EQ(parent->SetChildFlags(second->GetId(), kFollowZ), kFollowPosition | kFollowZ);
    EXPECT_EQ(parent->ClearChildFlags(second->GetId(), kFollowPosition), kFollowZ);
    EXPECT_EQ(parent->SetChildFlags(999, kFollowZ), 0u);
    EXPECT_EQ(parent->RemoveChild(999), 0);
    // GetChild goes by position, unlike the calls above that go by id, and gives null on either
    // side of the list. After a removal the later entries move down, so positions must not be kept
    // across one.
    EXPECT_EQ(parent->GetChild(2), nullptr);
    EXPECT_EQ(parent->GetChild(-1), nullptr);
    EXPECT_EQ(parent->RemoveChild(first->GetId()), 1);
    EXPECT_EQ(parent->GetChild(0), second);
    EXPECT_EQ(first->GetParent(), nullptr);
}

TEST_F(EntityTest, PlacingNeedsAPictureExceptForPlainEntities)
{
    Entity* image = world.CreateEntity(kEntityImage, "", 10, 10, 4, 4, 0.0, 1, 1, 1.0);
    // Place returns 0 on failure, otherwise the handle by which the layer finds the drawable's
    // record.
    EXPECT_EQ(image->Place(world.GetScreen(), 1), 0);
    EXPECT_FALSE(image->IsPlaced());
    Entity* plain = Loose(10, 10, 4, 4);
    const int32_t handle = plain->Place(world.GetScreen(), 2);
    EXPECT_NE(handle, 0);
    EXPECT_TRUE(plain->IsPlaced());
    EXPECT_EQ(plain->GetScreenLayer(), 2);
    int32_t notFound = 0;
    // The drawable carries the entity's id as its tag, which leads from a hit on the screen back
    // to the entity.
    EXPECT_EQ(world.GetScreen()->GetDrawableTag(2, handle, &notFound), uint32_t(plain->GetId()));
    plain->Unplace();
    EXPECT_FALSE(plain->IsPlaced());
    EXPECT_EQ(world.GetScreen()->Layer(2).FindRecord(handle), nullptr);
}

TEST_F(EntityTest, PlacingAgainMovesTheDrawableInsteadOfLeavingOneBehind)
{
    Entity* e = Placed(20, 20, 10, 10, 1);
    e->SetMouseReception(1);
    // The old handle is kept because the second Place gives the entity a new drawable, and the
    // record on layer 1 has to be gone.
    const int32_t first = e->GetDrawable();
    e->Place(world.GetScreen(), 3);
    EXPECT_EQ(world.GetScreen()->Layer(1).FindRecord(first), nullptr);
    EXPECT_EQ(e->GetScreenLayer(), 3);
    e->Redraw();
    EXPECT_EQ(world.GetScreen()->HitTest(20, 20), uint32_t(e->GetId()));
}

TEST_F(EntityTest, OnlyRedrawTellsTheScreenAndOnlyADirtyEntitySendsItsGeometry)
{
    Entity* e = Placed(20, 20, 10, 10);
    const DrawableRecord* record = world.GetScreen()->Layer(1).FindRecord(e->GetDrawable());
    ASSERT_NE(record, nullptr);
    e->MoveTo(50, 60);
    e->SetSize(20, 30);
    // The setters change the entity alone, so the record still holds the old x until Redraw copies
    // the geometry over.
    EXPECT_EQ(record->snapshot.x, 20);
    e->Redraw();
    EXPECT_EQ(record->snapshot.x, 50);
    // 20 x 30 has halves 10 and 15, whose diagonal of about 18.03 rounds to 18.
    EXPECT_EQ(e->Geometry().radius, 18);
    EXPECT_EQ(e->IsDirty(), 0);
    // The entity is not dirty at this point, yet Redraw still passes opacity and visibility on.
    e->SetAlpha(0.5);
    e->Hide();
    e->Redraw();
    EXPECT_EQ(record->opacity, 0.5);
    EXPECT_EQ(record->shown, 0);
}

TEST_F(EntityTest, BringToFrontGoesTenAboveTheLayersHighestAndTakesItsFollowers)
{
    Placed(10, 10, 4, 4, 1, 100);
    Entity* e = Placed(30, 30, 4, 4, 1, 5);
    Entity* follower = Placed(30, 30, 4, 4, 2, 20);
    e->AddChild(follower, kFollowZ);
    // The highest entity on screen layer 1 is at 100, so this one goes from 5 to 110. The follower
    // gets the same 105 on top of its 20 although it is on screen layer 2.
    e->BringToFront(1);
    EXPECT_EQ(e->GetLayer(), 110);
    EXPECT_EQ(follower->GetLayer(), 125);
}

TEST_F(EntityTest, RestrictedChildrenFollowOnlyWhileTheirDrawableIsOnTheParentsLayer)
{
    Entity* parent = Placed(50, 50, 10, 10, 1);
    Entity* elsewhere = Placed(50, 50, 10, 10, 2);
    // A restricted child on another screen layer is refused when it is attached.
    EXPECT_EQ(parent->AddChild(elsewhere, kFollowRestricted | kFollowPosition), 0);
    Entity* child = Placed(50, 50, 10, 10, 1);
    ASSERT_EQ(parent->AddChild(child, kFollowRestricted | kFollowPosition), 1);
    parent->MoveBy(5, 0);
    EXPECT_EQ(child->GetX(), 55);
    // The restriction is checked again at each move: without a drawable the child stays at 55
    // while the parent goes on to 60. The entry itself is not removed here.
    child->Unplace();
    parent->MoveBy(5, 0);
    EXPECT_EQ(child->GetX(), 55);
}

TEST_F(EntityTest, ReleaseUnlinksParentAndChildrenAndLeavesTheScreen)
{
    Entity* parent = Placed(50, 50, 10, 10);
    // The released entity sits in the middle of a chain, so both its link upwards and its link
    // downwards have to be undone.
    Entity* e = Placed(50, 50, 10, 10);
    Entity* child = Placed(50, 50, 10, 10);
    parent->AddChild(e, kFollowPosition);
    e->AddChild(child, kFollowPosition);
    const int32_t handle = e->GetDrawable();
    e->Release();
    EXPECT_EQ(parent->GetChildCount(), 0);
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_FALSE(e->IsPlaced());
    EXPECT_EQ(world.GetScreen()->Layer(1).FindRecord(handle), nullptr);
}

TEST_F(EntityTest, ThePayloadIsFreedOnceThroughTheKindsRoutine)
{
    // The lambda below captures nothing, but it can still reach a static local. The reset keeps a
    // repeated run in the same process from starting at the old count.
    static int frees = 0;
    frees = 0;
    Entity* e = world.CreateEntity(kEntityImage, "", 10, 10, 4, 4, 0.0, 1, 1, 1.0);
    PictureDescriptor& picture = e->MakePicture();
    picture.kind = kPictureImage;
    picture.payload = NewPlainPayload<ImagePayload>();
    picture.payloadSize = sizeof(ImagePayload);
    e->SetPictureCreated(1);
    e->SetFreeRoutine([](void* payload, uint32_t size) {
        ++frees;
        FreePlainPayload(payload, size);
    });
    // With a picture in place the image entity can be placed, so the deletion has both a drawable
    // and a payload to dispose of.
    EXPECT_NE(e->Place(world.GetScreen(), 1), 0);
    world.DeleteEntity(e->GetId());
    EXPECT_EQ(frees, 1);
}

TEST(EntityContainsPoint, TheBorderIsOutsideAndTurnedEntitiesAreTurnedBack)
{
    Entity e(kEntityPlain);
    // 40 x 10 around (100, 100) reaches 20 sideways and 5 up and down. At angle 0 the point (119,
    // 104) is inside, while x 120, x 80 and y 105 lie on the border and count as outside. At 90
    // degrees the long side stands upright, so (100, 115) is inside and (115, 100) is not.
    e.Init("", 100, 100, 40, 10, 0.0, 1, 1, 1.0);
    struct Case {
        double angle;
        int32_t x, y;
        bool inside;
    } cases[] = {
        {0.0, 100, 100, true}, {0.0, 119, 104, true}, {0.0, 120, 100, false}, {0.0, 100, 105, false},
        {0.0, 80, 100, false}, {0.0, 100, 115, false}, {90.0, 100, 115, true}, {90.0, 115, 100, false},
    };
    for (const Case& c : cases) {
        e.SetAngle(c.angle);
        EXPECT_EQ(EntityContainsPoint(e, c.x, c.y), c.inside) << c.angle << " at " << c.x << "," << c.y;
    }
}

}  // namespace
