/*
 * Runs each reference-counting case twice, once with SmartPtrTarget and once with
 * SmartPtrTarget_ts as the base. Tracked counts its own destructions in a caller's int, so each
 * test can tell exactly when the last SmartPtr to an object let go. Because the constructors are
 * not public, objects are made only through CreateOne, which returns them already wrapped. A
 * separate test shares one atomically counted object among four threads, and the ClassID tests
 * check that identities are numbered in order of construction.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unordered_set>
#include <vector>

#include "SmartPtr.h"

namespace {

// Read before any test constructs one: the first identity in a process.
const unsigned int g_firstClassID = ClassID();

// Records its own destruction so tests can tell when the last reference went.
template <class Base>
class Tracked : public Base {
public:
    // Wraps the new object directly; FactoryResultIsTheOnlyReference shows this leaves exactly one
    // reference.
    static SmartPtr<Tracked> CreateOne(int* deletions) { return SmartPtr<Tracked>(new Tracked(deletions)); }
    // Being an override, this runs even when the object is deleted through a pointer to Base.
    ~Tracked() override { ++*m_deletions; }

protected:
    // Protected rather than private so TrackedChild can call it.
    explicit Tracked(int* deletions) : m_deletions(deletions) {}

private:
    int* m_deletions;
};

template <class Base>
class TrackedChild : public Tracked<Base> {
public:
    static SmartPtr<TrackedChild> CreateOne(int* deletions) { return SmartPtr<TrackedChild>(new TrackedChild(deletions)); }

private:
    explicit TrackedChild(int* deletions) : Tracked<Base>(deletions) {}
};

template <class Base>
class SmartPtrBaseTest : public ::testing::Test {};

using CountBases = ::testing::Types<SmartPtrTarget, SmartPtrTarget_ts>;
TYPED_TEST_SUITE(SmartPtrBaseTest, CountBases);

TYPED_TEST(SmartPtrBaseTest, FactoryResultIsTheOnlyReference)
{
    int deletions = 0;
    auto p = Tracked<TypeParam>::CreateOne(&deletions);
    ASSERT_TRUE(p);
    // Assigning an empty SmartPtr drops the only reference, so the object is deleted before the
    // next check.
    p = SmartPtr<Tracked<TypeParam>>();
    EXPECT_EQ(deletions, 1);
    EXPECT_FALSE(p);
}

TYPED_TEST(SmartPtrBaseTest, SelfAssignmentKeepsTheOnlyReference)
{
    int deletions = 0;
    auto p = Tracked<TypeParam>::CreateOne(&deletions);
    auto& alias = p;
    // Assigning a pointer to itself must neither delete the object nor leave an extra reference;
    // the next steps show one release still deletes it.
    p = alias;
    EXPECT_EQ(deletions, 0);
    ASSERT_TRUE(p);
    // Still exactly one reference: dropping it deletes.
    p = nullptr;
    EXPECT_EQ(deletions, 1);
}

TYPED_TEST(SmartPtrBaseTest, CopyClaimsAndDestroyedCopyReleases)
{
    int deletions = 0;
    auto p = Tracked<TypeParam>::CreateOne(&deletions);
    {
        SmartPtr<Tracked<TypeParam>> copy(p);
        // Equality compares the targets, so a copy equals its source.
        EXPECT_EQ(copy, p);
    }
    EXPECT_EQ(deletions, 0);
    {
        SmartPtr<Tracked<TypeParam>> copy(p);
        // Dropping the original must leave the copy in charge of the object, which is deleted only
        // at the closing brace.
        p = nullptr;
        EXPECT_EQ(deletions, 0) << "the copy still holds it";
    }
    EXPECT_EQ(deletions, 1);
}

TYPED_TEST(SmartPtrBaseTest, AssignmentReleasesTheOldObject)
{
    int first = 0;
    int second = 0;
    auto a = Tracked<TypeParam>::CreateOne(&first);
    auto b = Tracked<TypeParam>::CreateOne(&second);
    // a's old object loses its only reference here, while b's object now has two.
    a = b;
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    b = nullptr;
    EXPECT_EQ(second, 0);
    a = nullptr;
    EXPECT_EQ(second, 1);
}

TYPED_TEST(SmartPtrBaseTest, ConversionToBaseSharesTheCount)
{
    int deletions = 0;
    SmartPtr<Tracked<TypeParam>> base;
    {
        auto child = TrackedChild<TypeParam>::CreateOne(&deletions);
        // Both conversions from SmartPtr<TrackedChild> share the child's count, so leaving the
        // block drops only child and converted.
        base = child;
        SmartPtr<Tracked<TypeParam>> converted(child);
        EXPECT_EQ(converted.Get(), child.Get());
    }
    EXPECT_EQ(deletions, 0);
    base = nullptr;
    EXPECT_EQ(deletions, 1) << "deleted through the virtual destructor";
}

TYPED_TEST(SmartPtrBaseTest, EqualityAndHash)
{
    int deletions = 0;
    auto a = Tracked<TypeParam>::CreateOne(&deletions);
    SmartPtr<Tracked<TypeParam>> sameObject(a);
    auto other = Tracked<TypeParam>::CreateOne(&deletions);
    SmartPtr<Tracked<TypeParam>> null1, null2;

    EXPECT_TRUE(a == sameObject);
    EXPECT_FALSE(a != sameObject);
    EXPECT_TRUE(a != other);
    EXPECT_TRUE(null1 == null2);
    EXPECT_TRUE(a != null1);

    std::hash<SmartPtr<Tracked<TypeParam>>> hash;
    EXPECT_EQ(hash(a), hash(sameObject));

    // a and sameObject name the same object and hash alike, so the set holds two entries.
    std::unordered_set<SmartPtr<Tracked<TypeParam>>> set{a, sameObject, other};
    EXPECT_EQ(set.size(), 2u);
    // Clearing the set drops only its copies; a, sameObject and other still hold both objects.
    set.clear();
    EXPECT_EQ(deletions, 0);
}

TEST(SmartPtrTest, ThreadSafeCountDeletesOnceAcrossThreads)
{
    std::atomic<int> deletions{0};
    class Shared : public SmartPtrTarget_ts {
    public:
        explicit Shared(std::atomic<int>* d) : m_d(d) {}
        ~Shared() override { ++*m_d; }

    private:
        std::atomic<int>* m_d;
    };

    for (int round = 0; round < 20; ++round) {
        SmartPtr<Shared> shared(new Shared(&deletions));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // Each thread owns a copy by value, so the object lives until the last thread
            // finishes, whatever the order.
            threads.emplace_back([copy = shared]() mutable {
                for (int i = 0; i < 2000; ++i) {
                    SmartPtr<Shared> local(copy);
                    SmartPtr<Shared> other;
                    other = local;
                }
            });
        }
        // The main reference is dropped while the threads are still copying, so the final release
        // can happen on any thread.
        shared = nullptr;
        for (auto& t : threads)
            t.join();
        // Exactly one deletion per round: any lost or doubled count update would give a different
        // total.
        EXPECT_EQ(deletions.load(), round + 1);
    }
}

TEST(ClassIDTest, IdentitiesCountUpFromZero)
{
    // The global was read during static initialization, so it was the first ClassID in the
    // process.
    EXPECT_EQ(g_firstClassID, 0u);
    ClassID a;
    ClassID b;
    // Each default-constructed ClassID takes the next number.
    EXPECT_EQ(static_cast<unsigned int>(b), static_cast<unsigned int>(a) + 1);

    ClassID c;
    // Copying and assigning keep the source's number instead of taking a new one.
    c = a;
    EXPECT_EQ(static_cast<unsigned int>(c), static_cast<unsigned int>(a));
    ClassID d(b);
    EXPECT_EQ(static_cast<unsigned int>(d), static_cast<unsigned int>(b));
}

}  // namespace
