/*
 * Checks the built-in shapes, meshes filled in from code, mesh files and rigid skinning. Front
 * faces are clockwise, so the winding test takes a cross product for each triangle and compares it
 * with the outward direction and a stored normal. Triangles and colours are validated against the
 * vertex list, so the vertices are set first. One table feeds badly nested or oversized JSON to
 * the mesh, material and atlas loaders through a common function pointer. The skinning test moves
 * bones and bakes again to see which vertices follow.
 */
#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_atlas.h"
#include "render_fixture.h"

namespace engine::test {
namespace {

using RenderMesh = RenderTest;

TEST_F(RenderMesh, BuiltinsFaceOutwardWithClockwiseFrontFaces) {
  struct Case {
    const char* name;
    Vec3 size;
    Vec3 flatNormal;  // zero for closed shapes: their faces point away from the centre
  } cases[] = {{"Cube", {1, 1, 1}, {}},           {"Sphere", {1, 1, 1}, {}},
               {"Capsule", {1, 2, 1}, {}},        {"Cylinder", {1, 2, 1}, {}},
               {"Plane", {10, 0, 10}, {0, 1, 0}}, {"Quad", {1, 1, 0}, {0, 0, -1}}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = Mesh::Builtin(c.name);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(Mesh::Builtin(c.name), mesh);  // one shared instance
    Vec3 size = mesh->GetBounds().Size();
    EXPECT_NEAR(size.x, c.size.x, 1e-4f);
    EXPECT_NEAR(size.y, c.size.y, 1e-4f);
    EXPECT_NEAR(size.z, c.size.z, 1e-4f);
    const auto& v = mesh->GetVertices();
    const auto& n = mesh->GetNormals();
    const auto& t = mesh->GetTriangles();
    ASSERT_EQ(n.size(), v.size());
    // An empty triangle list would skip the loop below and leave the wrong count at zero, passing
    // without checking a face.
    ASSERT_FALSE(t.empty());
    int wrong = 0;
    for (size_t i = 0; i < t.size(); i += 3) {
      Vec3 a = v[t[i]], b = v[t[i + 1]], cc = v[t[i + 2]];
      // For a clockwise triangle this points towards the viewer. With a = (-100, 1), b = (100, 1)
      // and cc = (-100, -1) in one z plane it is (0, 0, -400), facing a camera that looks along
      // +Z.
      Vec3 front = glm::cross(b - a, cc - a);
      ASSERT_GT(glm::length(front), 0) << "triangle " << i / 3 << " has no area";
      // Closed shapes surround the origin, so a triangle's centroid taken from the origin points
      // outward. A flat shape's centroid lies in its own plane and would give a dot product of
      // zero, hence the fixed normal.
      Vec3 out = c.flatNormal == Vec3(0) ? (a + b + cc) / 3.0f : c.flatNormal;
      // The face must agree with the outside and with the stored normal of its first corner.
      // Failures are counted so that a wrongly wound shape reports once, not once per triangle.
      if (glm::dot(front, out) <= 0 || glm::dot(front, n[t[i]]) <= 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
  }
  EXPECT_EQ(Mesh::Builtin("Teapot"), nullptr);
}

TEST_F(RenderMesh, MeshBuiltInCodeChecksItsData) {
  // The gradient quad: two clockwise triangles seen from a camera looking along +Z.
  Mesh m("GradientPlane");
  m.SetVertices({{-100, 1, 1}, {100, 1, 1}, {-100, -1, 1}, {100, -1, 1}});
  ASSERT_TRUE(m.SetTriangles({0, 1, 2, 1, 3, 2}));
  ASSERT_TRUE(m.SetColors({{0, 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}));
  // Both triangles face -Z, so the two vertices they share also get exactly (0, 0, -1).
  m.RecalculateNormals();
  for (auto& n : m.GetNormals()) EXPECT_EQ(n, Vec3(0, 0, -1));
  EXPECT_EQ(m.GetBounds(), Bounds::FromMinMax({-100, -1, 1}, {100, 1, 1}));

  LogCapture log;
  // Read before the refused calls, to show that a refusal neither changes the data nor counts as a
  // new version.
  uint64_t version = m.GetVersion();
  // Four vertices allow indices 0 to 3, so 4 is refused. The next two calls fail because two
  // indices make no whole triangle and one colour cannot cover four vertices.
  EXPECT_FALSE(m.SetTriangles({0, 1, 4}));
  EXPECT_FALSE(m.SetTriangles({0, 1}));
  EXPECT_FALSE(m.SetColors({{1, 1, 1, 1}}));
  EXPECT_EQ(log.Count(LogLevel::Error), 3u);
  EXPECT_EQ(m.GetTriangles().size(), 6u);
  EXPECT_EQ(m.GetVersion(), version);
}

TEST_F(RenderMesh, MeshFilesNameBuiltinsOrHoldData) {
  // Comparing pointers shows that a file naming a built-in yields the shared instance and not a
  // copy of it.
  EXPECT_EQ(Res().Load<Mesh>("Meshes/Cube"), Mesh::Builtin("Cube"));
  auto tri = Res().Load<Mesh>("Meshes/Triangle");
  ASSERT_TRUE(tri);
  EXPECT_EQ(tri->GetNormals().at(0), Vec3(0, 0, -1));
  LogCapture log;
  EXPECT_EQ(Res().Load<Mesh>("Meshes/BadIndex"), nullptr);
  EXPECT_TRUE(log.Contains("BadIndex.mesh.json", LogLevel::Error));
}

// Mesh, material and atlas files share the content's limits: nesting refused while
// parsing, numbers that do not fit their field refused, short error lines.
TEST_F(RenderMesh, ResourceFilesRefuseDeepNestingAndNumbersThatDoNotFit) {
  namespace fs = std::filesystem;
  using Loader = std::shared_ptr<Object> (*)(Runtime&, const fs::path&, std::string_view);
  // The brackets balance, so depth is the only thing wrong with this text.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // 1e308, 1e39 and 1e300 are valid doubles but exceed a float's maximum of about 3.4e38.
  // 4294967298 is 2^32 + 2, so cutting it to 32 bits before the range check would turn it into the
  // valid index 2; likewise 4294967297 would become a queue of 1.
  const struct {
    const char* file;
    Loader load;
    std::string text;
    const char* fault;
  } cases[] = {
      {"deep.mesh.json", LoadMeshFile, R"({"vertices": )" + deep + "}", "nested deeper than"},
      {"huge.mesh.json", LoadMeshFile, R"({"vertices": [[1e308, 0, 0]]})", "bad entry"},
      {"wrap.mesh.json", LoadMeshFile,
       R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0, 1, 4294967298]})",
       "bad index 4294967298"},
      {"deep.material.json", LoadMaterialFile, R"({"shader": "Toon/Lit", "x": )" + deep + "}",
       "nested deeper than"},
      {"huge.material.json", LoadMaterialFile, R"({"shader": "Toon/Lit", "color": [1e39, 0, 0]})",
       "color"},
      {"queue.material.json", LoadMaterialFile,
       R"({"shader": "Toon/Lit", "renderQueue": 4294967297})", "renderQueue"},
      {"deep.atlas.json", LoadSpriteAtlasFile,
       R"({"sprites": [{"name": "A", "rect": )" + deep + "}]}", "nested deeper than"},
      {"huge.atlas.json", LoadSpriteAtlasFile,
       R"({"texture": "Atlases/Icons", "sprites": [{"name": "A", "rect": [0, 0, 1e300, 2]}]})",
       "needs a \"name\" and a \"rect\""},
  };
  // The process id keeps test runs in parallel processes out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("render-files-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const auto& c : cases) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(dir / c.file) << c.text;
    LogCapture log;
    EXPECT_EQ(c.load(*rt, dir / c.file, c.file), nullptr) << c.file;
    EXPECT_TRUE(log.Contains(c.file, LogLevel::Error)) << c.file;
    EXPECT_TRUE(log.Contains(c.fault, LogLevel::Error))
        << c.file << ": " << ::testing::PrintToString(log.Texts(LogLevel::Error));
    // The deep inputs are over 200,000 characters long, so this catches a message that quotes them
    // whole.
    for (const auto& e : log.Texts(LogLevel::Error)) EXPECT_LT(e.size(), 400u) << c.file;
  }
  // With an error code, remove_all reports a failed clean-up without throwing, so it cannot fail
  // the test.
  std::error_code ec;
  fs::remove_all(dir, ec);
}

TEST_F(RenderMesh, RigidSkinningCarriesEachVertexWithItsBone) {
  Entity* body = Entity::Create("Body");
  Entity* hips = Entity::Create("Hips", &body->GetTransform());
  Entity* arm = Entity::Create("Arm", &hips->GetTransform());
  arm->GetTransform().SetLocalPosition({1, 0, 0});
  auto mesh = std::make_shared<Mesh>("Figure");
  mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 5, 0}});
  // Each vertex names one bone by its place in the SetBones list: 0 is the hips, 1 the arm, and -1
  // no bone at all.
  mesh->SetBoneIndices({0, 1, 1, -1});
  auto* skin = body->AddComponent<SkinnedMeshRenderer>();
  skin->SetSharedMesh(mesh);
  skin->SetBones({&hips->GetTransform(), &arm->GetTransform()});

  std::vector<Vec3> p;
  // The result equals the mesh's own positions although the arm sits at x = 1, so vertices are
  // given in the body's space, not relative to their bone.
  skin->BakeWorld(p);
  EXPECT_THAT(p,
              ::testing::ElementsAre(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(0, 5, 0)));

  // The arm swings down about its joint; the hips vertex and the unbound one stay.
  arm->GetTransform().SetLocalEulerAngles({0, 0, -90});
  skin->BakeWorld(p);
  EXPECT_NEAR(glm::distance(p[0], Vec3(0, 0, 0)), 0, 1e-5f);
  EXPECT_NEAR(glm::distance(p[1], Vec3(1, 0, 0)), 0, 1e-5f);
  // The joint is at (1, 0, 0). This vertex lies one unit along X from it, and a turn of -90
  // degrees about Z takes that offset to (0, -1, 0), giving (1, -1, 0).
  EXPECT_NEAR(glm::distance(p[2], Vec3(1, -1, 0)), 0, 1e-5f);
  body->GetTransform().SetPosition({0, 0, 3});
  // Baking reads the transforms as they are at the call, so each move needs a new bake, which
  // refills p and does not append to it.
  skin->BakeWorld(p);
  // A vertex without a bone still follows the body: (0, 5, 0) moved by 3 along Z.
  EXPECT_NEAR(glm::distance(p[3], Vec3(0, 5, 3)), 0, 1e-5f);
  EXPECT_NEAR(glm::distance(p[2], Vec3(1, -1, 3)), 0, 1e-5f);
}

}  // namespace
}  // namespace engine::test
