// No two meshes of a stage share a face: two faces of different meshes that lie within a few
// millimetres of one plane, face the same way and overlap flicker against each other
// (z-fighting) as the depth buffer picks one or the other pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/headless.h"
#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/register_engine.h"
#include "platform/render/mesh.h"
#include "platform/scene/content.h"
#include "platform/scene/scene.h"

namespace longshot {
namespace {

using engine::Vec2;
using engine::Vec3;

struct Face {
  std::array<Vec3, 3> corner;
  Vec3 normal;
};

struct Part {
  std::string path;
  std::vector<Face> faces;
  Vec3 min, max;
};

constexpr float kPlane = 0.003f;    // metres between the two planes
constexpr float kFacing = 0.999f;   // cosine between the two normals
constexpr float kOverlap = 0.002f;  // metres of shared width; touching edges do not count

std::vector<Part> Parts(const std::vector<engine::Entity*>& roots) {
  std::vector<Part> parts;
  for (engine::Entity* root : roots) {
    for (engine::MeshFilter* filter : root->GetComponentsInChildren<engine::MeshFilter>(true)) {
      const engine::Mesh* mesh = filter->GetMesh();
      if (mesh == nullptr) continue;
      const engine::Mat4 m = filter->GetEntity().GetTransform().LocalToWorldMatrix();
      Part part{filter->GetEntity().GetPath(), {}, Vec3(1e9f), Vec3(-1e9f)};
      const auto& v = mesh->GetVertices();
      const auto& t = mesh->GetTriangles();
      for (size_t i = 0; i + 2 < t.size(); i += 3) {
        Face f;
        for (int k = 0; k < 3; ++k) {
          f.corner[k] = Vec3(m * engine::Vec4(v[t[i + k]], 1));
          part.min = glm::min(part.min, f.corner[k]);
          part.max = glm::max(part.max, f.corner[k]);
        }
        const Vec3 n = glm::cross(f.corner[1] - f.corner[0], f.corner[2] - f.corner[0]);
        if (glm::length(n) < 1e-8f) continue;
        f.normal = glm::normalize(n);
        part.faces.push_back(f);
      }
      parts.push_back(std::move(part));
    }
  }
  return parts;
}

// Two triangles of one plane overlap when no edge direction separates them by more than
// the shared width allowed.
bool Overlap(const std::array<Vec2, 3>& a, const std::array<Vec2, 3>& b) {
  for (const auto* tri : {&a, &b}) {
    for (int e = 0; e < 3; ++e) {
      const Vec2 edge = (*tri)[(e + 1) % 3] - (*tri)[e];
      if (glm::length(edge) < 1e-6f) continue;
      const Vec2 axis = glm::normalize(Vec2(-edge.y, edge.x));
      float a0 = 1e9f, a1 = -1e9f, b0 = 1e9f, b1 = -1e9f;
      for (const Vec2& p : a)
        a0 = std::min(a0, glm::dot(p, axis)), a1 = std::max(a1, glm::dot(p, axis));
      for (const Vec2& p : b)
        b0 = std::min(b0, glm::dot(p, axis)), b1 = std::max(b1, glm::dot(p, axis));
      if (std::min(a1, b1) - std::max(a0, b0) <= kOverlap) return false;
    }
  }
  return true;
}

bool Coplanar(const Face& f, const Face& g) {
  if (glm::dot(f.normal, g.normal) < kFacing) return false;
  for (const Vec3& p : g.corner)
    if (std::abs(glm::dot(p - f.corner[0], f.normal)) > kPlane) return false;
  const Vec3 u = glm::normalize(f.corner[1] - f.corner[0]);
  const Vec3 w = glm::cross(f.normal, u);
  auto flat = [&](const Face& h) {
    std::array<Vec2, 3> out;
    for (int k = 0; k < 3; ++k) {
      const Vec3 d = h.corner[k] - f.corner[0];
      out[k] = Vec2(glm::dot(d, u), glm::dot(d, w));
    }
    return out;
  };
  return Overlap(flat(f), flat(g));
}

// The pairs of parts that share a face, as "a | b" lines.
std::vector<std::string> SharedFaces(const std::vector<Part>& parts) {
  std::vector<std::string> found;
  for (size_t i = 0; i < parts.size(); ++i) {
    for (size_t j = i + 1; j < parts.size(); ++j) {
      const Part& a = parts[i];
      const Part& b = parts[j];
      if (glm::any(glm::lessThan(a.max + kPlane, b.min)) ||
          glm::any(glm::lessThan(b.max + kPlane, a.min)))
        continue;
      bool shared = false;
      for (const Face& f : a.faces) {
        for (const Face& g : b.faces)
          if ((shared = Coplanar(f, g))) break;
        if (shared) break;
      }
      if (shared) found.push_back(a.path + " | " + b.path);
    }
  }
  return found;
}

class CoplanarFacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::RuntimeOptions o;
    o.clock = std::make_shared<engine::ManualClock>(1.0 / 60.0);
    rt = std::make_unique<engine::Runtime>(std::move(o));
    engine::RegisterEngineComponents(*rt);
    RegisterEverything(*rt);
  }
  std::vector<Part> Load(const std::string& scene) {
    std::vector<std::shared_ptr<engine::Entity>> roots;
    EXPECT_TRUE(engine::LoadContentFile(*rt, rt->ContentDir() / "scenes" / (scene + ".scene.json"),
                                        nullptr, roots))
        << scene;
    std::vector<engine::Entity*> entities;
    for (const auto& root : roots) entities.push_back(root.get());
    return Parts(entities);
  }
  std::unique_ptr<engine::Runtime> rt;
};

// The finder itself: a box inside a box sharing its front face is found, one set back by
// more than the plane tolerance or beside it edge to edge is not.
TEST_F(CoplanarFacesTest, FindsOverlappingFacesOnOnePlaneOnly) {
  auto cube = engine::Mesh::Builtin("Cube");
  ASSERT_TRUE(cube);
  auto part = [&](const char* name, Vec3 centre, Vec3 size) {
    engine::Entity* e = engine::Entity::Create(name);
    e->GetTransform().SetPosition(centre);
    e->GetTransform().SetLocalScale(size);
    e->AddComponent<engine::MeshFilter>()->SetMesh(cube);
    return e;
  };
  // Fronts at z = -0.5: the room's back wall flush with the block's face.
  EXPECT_EQ(SharedFaces(Parts(
                {part("Block", {0, 0, 0}, {4, 2, 1}), part("Back", {0, 0, -0.45f}, {1, 1, 0.1f})})),
            std::vector<std::string>{"Block | Back"});
  EXPECT_TRUE(SharedFaces(Parts({part("Block", {0, 0, 0}, {4, 2, 1}),
                                 part("Back", {0, 0, -0.43f}, {1, 1, 0.1f})}))
                  .empty());
  EXPECT_TRUE(
      SharedFaces(Parts({part("Left", {0, 0, 0}, {1, 1, 1}), part("Right", {1, 0, 0}, {1, 1, 1})}))
          .empty());
}

TEST_F(CoplanarFacesTest, NoStageSceneHasTwoMeshesSharingAFace) {
  std::vector<std::string> scenes = {"Tutorial"};
  for (int k = 1; k <= 40; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "Stage%02d", k);
    scenes.push_back(name);
  }
  for (const std::string& scene : scenes) {
    const std::vector<Part> parts = Load(scene);
    ASSERT_GT(parts.size(), 20u) << scene;
    for (const std::string& pair : SharedFaces(parts)) ADD_FAILURE() << scene << ": " << pair;
  }
}

}  // namespace
}  // namespace longshot
