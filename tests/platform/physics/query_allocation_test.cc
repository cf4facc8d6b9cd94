// Counts heap allocations around physics queries. The replaced operator new
// serves the whole test program but only counts while a test asks it to;
// the physics world routes Bullet's own allocations through it as well.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/platform/physics/physics_fixture.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) noexcept {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
  return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

// Every unaligned form is replaced, so each pairs with its own delete whatever
// runtime (a sanitizer's, say) supplies the rest; the aligned forms stay as they are.
// Out of line, so the compiler does not pair an inlined free() with a new-expression.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace engine::test {
namespace {

using QueryAllocationTest = PhysicsTest;

TEST_F(QueryAllocationTest, QueriesAllocateNothingEvenAfterTransformsMove) {
  // Static boxes, a trigger, and a kinematic body made of two colliders.
  for (int i = 0; i < 20; ++i)
    Box("Box", {static_cast<float>(i % 5), 0, 5.0f + i}, {0.5f, 0.5f, 0.5f});
  Box("Trigger", {0, 0, 3})->isTrigger = true;
  Entity* figure = Place("Figure", {0, 1, 8});
  figure->AddComponent<Rigidbody>()->isKinematic = true;
  figure->AddComponent<CapsuleCollider>();
  Box("Arm", {1, 1, 8}, {0.5f, 0.5f, 0.5f}, 0, &figure->GetTransform());
  BoxCollider* mover = Box("Mover", {0, -1, 6});

  std::array<RaycastHit, 5> hits{};
  std::array<Collider*, 5> found{};
  RaycastHit hit;
  auto queries = [&](int round) {
    float shift = static_cast<float>(round % 7) * 0.1f;
    mover->GetTransform().SetPosition({shift, -1, 6});
    figure->GetTransform().SetPosition({shift, 1, 8});
    int n = 0;
    n += world->Raycast(Ray({0, 0, 0}, {0, 0, 1}), 100, kAllLayers, hit) ? 1 : 0;
    n += world->RaycastAll(Ray({0, 0, 0}, {0.05f, 0.02f, 1}), 100, kAllLayers, hits);
    n += world->OverlapBox({0, 0, 10}, {2, 2, 3}, Quat(1, 0, 0, 0), found);
    n += world->OverlapSphere({0, 1, 8}, 1.5f, found);
    n += mover->Raycast(Ray({0, -1, 0}, {0, 0, 1}), hit, 100) ? 1 : 0;
    return n;
  };
  // The first rounds build the shapes, size the traversal stack and let the
  // broadphase settle the moved objects into its tree.
  for (int round = 0; round < 7; ++round) EXPECT_GT(queries(round), 10);

  allocations = 0;
  counting = true;
  int total = 0;
  for (int round = 7; round < 57; ++round) total += queries(round);
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_GT(total, 50 * 10);

  // The counter does see the world's work: a new collider gets its Bullet shape
  // at the next query.
  Box("Late", {0, 5, 5});
  allocations = 0;
  counting = true;
  world->Raycast(Ray({0, 0, 0}, {0, 0, 1}), 100, kAllLayers, hit);
  counting = false;
  EXPECT_GT(allocations.load(), 0);
}

}  // namespace
}  // namespace engine::test
