// Meshes: vertex data and triangles built in code, loaded from files, or taken from the
// built-in set; MeshFilter is the component that gives an entity its mesh.
//
// Winding: a triangle's front face is the side from which its vertices run clockwise
// (left-handed space), so cross(b - a, c - a) points out of the front face. The GL
// backend sets glFrontFace(GL_CW) and culls back faces.
//
// Built-in meshes, shared by every user ("Cube", "Sphere", "Capsule", "Cylinder", "Plane",
// "Quad"): a unit cube, a sphere of radius 0.5, a capsule and a cylinder of height 2 and
// radius 0.5 along Y, a 10 x 10 plane in XZ facing +Y, and a unit quad in XY facing -Z
// (towards a camera that looks along +Z), all centred on the origin.
//
// Mesh files (Meshes/NAME.mesh.json) either name a built-in mesh, { "builtin": "Cube" },
// which is how content writes { "resource": "Meshes/Cube" }, or hold the data:
//   { "vertices": [[x,y,z], ...], "triangles": [0,1,2, ...], "normals": [...],
//     "uv": [[u,v], ...], "colors": [[r,g,b,a], ...], "boneIndices": [0, 0, 1, ...] }
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {

class Runtime;

// An axis-aligned box by its centre and half-size.
struct Bounds {
  Vec3 center{0, 0, 0};
  Vec3 extents{0, 0, 0};
  bool operator==(const Bounds&) const = default;
  Vec3 Min() const { return center - extents; }
  Vec3 Max() const { return center + extents; }
  Vec3 Size() const { return extents * 2.0f; }
  static Bounds FromMinMax(Vec3 min, Vec3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
  bool Contains(Vec3 p) const;
  // The box of the eight corners carried through `m`.
  Bounds Transformed(const Mat4& m) const;
};

class Mesh : public Object {
 public:
  Mesh() = default;
  explicit Mesh(std::string name) : Object(std::move(name)) {}

  // The shared built-in mesh of that name, made once; null for an unknown name.
  static std::shared_ptr<Mesh> Builtin(std::string_view name);

  const std::vector<Vec3>& GetVertices() const { return vertices_; }
  const std::vector<Vec3>& GetNormals() const { return normals_; }
  const std::vector<Vec2>& GetUv() const { return uv_; }
  const std::vector<Color>& GetColors() const { return colors_; }
  const std::vector<uint32_t>& GetTriangles() const { return triangles_; }
  // One bone index per vertex for skinned meshes (each vertex follows exactly one bone).
  const std::vector<int>& GetBoneIndices() const { return boneIndices_; }
  // Per bone: mesh space to the bone's space at binding; empty means "bind to the pose
  // the bones have when the renderer is created".
  const std::vector<Mat4>& GetBindPoses() const { return bindPoses_; }
  size_t GetVertexCount() const { return vertices_.size(); }

  // Setting vertices keeps the triangles only if they still index inside the new set.
  void SetVertices(std::vector<Vec3> vertices);
  // The per-vertex lists must be empty or have one entry per vertex; otherwise they are
  // refused with a log line (false).
  bool SetNormals(std::vector<Vec3> normals);
  bool SetUv(std::vector<Vec2> uv);
  bool SetColors(std::vector<Color> colors);
  bool SetBoneIndices(std::vector<int> indices);
  void SetBindPoses(std::vector<Mat4> poses) {
    bindPoses_ = std::move(poses);
    ++version_;
  }
  // Refused (false, a log line) unless it holds whole triangles indexing existing vertices.
  bool SetTriangles(std::vector<uint32_t> triangles);
  void Clear();

  // Smooth normals: the area-weighted face normals of each vertex's triangles.
  void RecalculateNormals();
  void RecalculateBounds();
  Bounds GetBounds() const { return bounds_; }

  // Grows whenever the data changes, so the backend knows when to upload again.
  uint64_t GetVersion() const { return version_; }

 private:
  std::vector<Vec3> vertices_;
  std::vector<Vec3> normals_;
  std::vector<Vec2> uv_;
  std::vector<Color> colors_;
  std::vector<uint32_t> triangles_;
  std::vector<int> boneIndices_;
  std::vector<Mat4> bindPoses_;
  Bounds bounds_;
  uint64_t version_ = 1;
};

// Gives the entity's mesh renderer its mesh.
class MeshFilter : public Component {
 public:
  Mesh* GetMesh() const { return mesh_.Get(); }
  // The filter keeps a mesh made in code alive.
  void SetMesh(Ref<Mesh> mesh);

  void OnCreate() override;
  void Fields(FieldVisitor& visit) override;

 private:
  Ref<Mesh> mesh_;
  std::shared_ptr<Mesh> held_;
};

// The resource loader of ".mesh.json" files.
std::shared_ptr<Object> LoadMeshFile(Runtime& runtime, const std::filesystem::path& file,
                                     std::string_view path);

}  // namespace engine
