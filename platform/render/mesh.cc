/*
 * Makes meshes from computed shapes or JSON files and guards the data of those edited in code. The
 * central rule is that each per-vertex list is either empty or as long as the vertex list, and
 * that triangle indices stay below the vertex count. Vertices therefore go in first, and the other
 * setters measure their input against them. Shapes and files both pass through these setters,
 * which raise version_ on success. Built-in shapes are made once and shared by whoever asks for
 * them.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "platform/core/fields.h"
#include "platform/core/json_text.h"
#include "platform/core/log.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// Collects vertices and triangles for the built-in shapes.
struct Builder {
  std::vector<Vec3> positions, normals;
  std::vector<Vec2> uv;
  std::vector<uint32_t> triangles;

  // The three lists grow together, so one index fits them all and Make can pass them to the
  // setters, which demand equal lengths.
  uint32_t Add(Vec3 p, Vec3 n, Vec2 t) {
    positions.push_back(p);
    normals.push_back(n);
    uv.push_back(t);
    return static_cast<uint32_t>(positions.size() - 1);
  }

  // A flat grid centred on `center` spanning ±u and ±v; its front faces cross(v, u).
  void Grid(Vec3 center, Vec3 u, Vec3 v, int segments) {
    // For Plane, u = (5, 0, 0) and v = (0, 0, 5) give (0, 25, 0), normalised to +Y. Swapping u and
    // v would turn the face over.
    const Vec3 n = glm::normalize(glm::cross(v, u));
    // Indices start after the vertices already present, so several grids can share one builder, as
    // the six faces of Cube do.
    const uint32_t base = static_cast<uint32_t>(positions.size());
    const int row = segments + 1;
    for (int j = 0; j <= segments; ++j)
      for (int i = 0; i <= segments; ++i) {
        float s = static_cast<float>(i) / segments, t = static_cast<float>(j) / segments;
        Add(center + u * (2 * s - 1) + v * (2 * t - 1), n, {s, t});
      }
    for (int j = 0; j < segments; ++j)
      for (int i = 0; i < segments; ++i) {
        // Vertices are numbered row by row. With one segment p00, p10, p01, p11 are 0 to 3 and the
        // triangles are (0, 2, 1) and (2, 3, 1), clockwise when seen from the side the normal
        // points to.
        uint32_t p00 = base + j * row + i, p10 = p00 + 1, p01 = p00 + row, p11 = p01 + 1;
        triangles.insert(triangles.end(), {p00, p01, p10, p01, p11, p10});
      }
  }

  struct ProfilePoint {
    float radius, y;
    Vec2 normal;  // (outward from the axis, up)
  };
  // Turns a profile, listed from bottom to top, around the Y axis.
  void Revolve(const std::vector<ProfilePoint>& profile, int segments) {
    const uint32_t base = static_cast<uint32_t>(positions.size());
    // Each ring has one more vertex than segments: the last lies where the first does but has
    // texture u = 1 instead of 0, so the final strip does not run the texture backwards.
    const int row = segments + 1;
    // At least two profile points are needed, since the texture v divides by rings - 1.
    const int rings = static_cast<int>(profile.size());
    for (int j = 0; j < rings; ++j) {
      const ProfilePoint& p = profile[j];
      for (int i = 0; i <= segments; ++i) {
        float phi = 2 * kPi * i / segments;
        float s = std::sin(phi), c = std::cos(phi);
        Add({p.radius * s, p.y, p.radius * c},
            glm::normalize(Vec3(p.normal.x * s, p.normal.y, p.normal.x * c)),
            {static_cast<float>(i) / segments, static_cast<float>(j) / (rings - 1)});
      }
    }
    for (int j = 0; j + 1 < rings; ++j)
      for (int i = 0; i < segments; ++i) {
        uint32_t p00 = base + j * row + i, p10 = p00 + 1, p01 = p00 + row, p11 = p01 + 1;
        // Rings of radius 0 (poles, cap centres) would give triangles without area.
        if (profile[j].radius > 0) triangles.insert(triangles.end(), {p00, p10, p01});
        // Each test guards the triangle that has an edge on that ring. In the lowest band of
        // Sphere only this second triangle remains, 24 instead of 48.
        if (profile[j + 1].radius > 0) triangles.insert(triangles.end(), {p10, p11, p01});
      }
  }

  std::shared_ptr<Mesh> Make(std::string name) {
    auto m = std::make_shared<Mesh>(std::move(name));
    // Vertices must be set first; the setters below would refuse their lists against a mesh
    // without any. The lists are moved out, so a builder makes one mesh.
    m->SetVertices(std::move(positions));
    m->SetNormals(std::move(normals));
    m->SetUv(std::move(uv));
    m->SetTriangles(std::move(triangles));
    return m;
  }
};

// Gives steps + 1 points of an arc by latitude, -90 being the bottom. fromDeg must be the lower
// angle, because Revolve wants its profile from bottom to top. The sine and cosine of the latitude
// also serve as the normal.
std::vector<Builder::ProfilePoint> Hemisphere(float radius, float centerY, float fromDeg,
                                              float toDeg, int steps) {
  std::vector<Builder::ProfilePoint> out;
  for (int k = 0; k <= steps; ++k) {
    float lat = (fromDeg + (toDeg - fromDeg) * k / steps) * kPi / 180;
    float c = std::cos(lat), s = std::sin(lat);
    // Exactly 0 at the poles, so their degenerate triangles are left out.
    float r = std::abs(c) < 1e-6f ? 0 : radius * c;
    out.push_back({r, centerY + radius * s, {c, s}});
  }
  return out;
}

std::shared_ptr<Mesh> MakeBuiltin(std::string_view name) {
  Builder b;
  if (name == "Cube") {
    const float h = 0.5f;
    // Every face gets its own four vertices, 24 in all, so that each corner can carry three
    // different normals and the edges stay sharp.
    b.Grid({h, 0, 0}, {0, 0, h}, {0, h, 0}, 1);
    b.Grid({-h, 0, 0}, {0, 0, -h}, {0, h, 0}, 1);
    b.Grid({0, h, 0}, {h, 0, 0}, {0, 0, h}, 1);
    b.Grid({0, -h, 0}, {h, 0, 0}, {0, 0, -h}, 1);
    b.Grid({0, 0, h}, {-h, 0, 0}, {0, h, 0}, 1);
    b.Grid({0, 0, -h}, {h, 0, 0}, {0, h, 0}, 1);
  } else if (name == "Sphere") {
    b.Revolve(Hemisphere(0.5f, 0, -90, 90, 16), 24);
  } else if (name == "Capsule") {
    // Both halves have a ring of radius 0.5 at latitude 0, one at y = -0.5 and one at y = 0.5.
    // Revolve joins these neighbours, and that band is the straight side; the whole reaches from y
    // = -1 to 1.
    auto profile = Hemisphere(0.5f, -0.5f, -90, 0, 8);
    auto top = Hemisphere(0.5f, 0.5f, 0, 90, 8);
    profile.insert(profile.end(), top.begin(), top.end());
    b.Revolve(profile, 24);
  } else if (name == "Cylinder") {
    // Caps and side are turned separately so that the rim has both flat and outward normals. The
    // bottom cap runs from centre to rim and the top from rim to centre; this direction decides
    // which way the triangles face.
    b.Revolve({{0, -1, {0, -1}}, {0.5f, -1, {0, -1}}}, 24);
    b.Revolve({{0.5f, -1, {1, 0}}, {0.5f, 1, {1, 0}}}, 24);
    b.Revolve({{0.5f, 1, {0, 1}}, {0, 1, {0, 1}}}, 24);
  } else if (name == "Plane") {
    b.Grid({0, 0, 0}, {5, 0, 0}, {0, 0, 5}, 10);
  } else if (name == "Quad") {
    b.Grid({0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, 1);
  } else {
    return nullptr;
  }
  return b.Make(std::string(name));
}

// An empty list passes, meaning the mesh does without that data.
template <class T>
bool PerVertex(const std::vector<T>& list, size_t vertices, const std::string& mesh,
               const char* what) {
  if (list.empty() || list.size() == vertices) return true;
  Log::Error("mesh '" + mesh + "': " + std::to_string(list.size()) + " " + what + " for " +
             std::to_string(vertices) + " vertices");
  return false;
}

}  // namespace

bool Bounds::Contains(Vec3 p) const {
  Vec3 d = glm::abs(p - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

// The result is the axis-aligned box around the eight moved corners, so it can be larger than the
// turned box: half-extents of 0.5 turned 45 degrees about Y become about 0.707 in x and z. The
// matrix must be affine, as w is dropped without a divide.
Bounds Bounds::Transformed(const Mat4& m) const {
  Vec3 lo(INFINITY), hi(-INFINITY);
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the signs: i = 5 (binary 101) is the corner at +x, -y, +z.
    Vec3 corner = center + extents * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    Vec3 p = Vec3(m * Vec4(corner, 1));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return FromMinMax(lo, hi);
}

// Callers asking for the same name receive the same mesh, so an edit through one holder reaches
// the others. The lock is held while building, so two threads cannot both make a shape. Unknown
// names answer null and are not cached.
std::shared_ptr<Mesh> Mesh::Builtin(std::string_view name) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<Mesh>, std::less<>> cache;
  std::lock_guard lock(mutex);
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  auto m = MakeBuiltin(name);
  if (m) cache.emplace(std::string(name), m);
  return m;
}

// Data that no longer fits is dropped, not refused. Going from 4 to 6 vertices keeps the triangles
// but clears 4 normals; going down to 3 also clears the triangles if one uses index 3. With an
// unchanged count the old normals stay, even when the positions moved.
void Mesh::SetVertices(std::vector<Vec3> vertices) {
  vertices_ = std::move(vertices);
  for (uint32_t i : triangles_)
    if (i >= vertices_.size()) {
      triangles_.clear();
      // The loop has to end at once, because clear() has just invalidated its iterators.
      break;
    }
  if (!normals_.empty() && normals_.size() != vertices_.size()) normals_.clear();
  if (!uv_.empty() && uv_.size() != vertices_.size()) uv_.clear();
  if (!colors_.empty() && colors_.size() != vertices_.size()) colors_.clear();
  if (!boneIndices_.empty() && boneIndices_.size() != vertices_.size()) boneIndices_.clear();
  RecalculateBounds();
  ++version_;
}

// A refused list leaves the old normals and the version as they were; an empty one removes the
// normals. The next three setters work the same way.
bool Mesh::SetNormals(std::vector<Vec3> normals) {
  if (!PerVertex(normals, vertices_.size(), GetName(), "normals")) return false;
  normals_ = std::move(normals);
  ++version_;
  return true;
}

bool Mesh::SetUv(std::vector<Vec2> uv) {
  if (!PerVertex(uv, vertices_.size(), GetName(), "texture coordinates")) return false;
  uv_ = std::move(uv);
  ++version_;
  return true;
}

bool Mesh::SetColors(std::vector<Color> colors) {
  if (!PerVertex(colors, vertices_.size(), GetName(), "colours")) return false;
  colors_ = std::move(colors);
  ++version_;
  return true;
}

bool Mesh::SetBoneIndices(std::vector<int> indices) {
  if (!PerVertex(indices, vertices_.size(), GetName(), "bone indices")) return false;
  boneIndices_ = std::move(indices);
  ++version_;
  return true;
}

// Both checks run before anything is stored, so a bad list changes nothing. With 4 vertices, index
// 3 is accepted and 4 is refused.
bool Mesh::SetTriangles(std::vector<uint32_t> triangles) {
  if (triangles.size() % 3 != 0) {
    Log::Error("mesh '" + GetName() + "': " + std::to_string(triangles.size()) +
               " triangle indices are not whole triangles");
    return false;
  }
  for (uint32_t i : triangles)
    if (i >= vertices_.size()) {
      Log::Error("mesh '" + GetName() + "': triangle index " + std::to_string(i) + " is past the " +
                 std::to_string(vertices_.size()) + " vertices");
      return false;
    }
  triangles_ = std::move(triangles);
  ++version_;
  return true;
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  colors_.clear();
  triangles_.clear();
  boneIndices_.clear();
  bindPoses_.clear();
  bounds_ = {};
  ++version_;
}

// The cross product is left at its full length, twice the triangle's area, so larger triangles
// pull a shared vertex's normal further their way. The indices are used unchecked, relying on
// SetTriangles and SetVertices to keep them in range.
void Mesh::RecalculateNormals() {
  std::vector<Vec3> n(vertices_.size(), Vec3(0));
  for (size_t t = 0; t + 2 < triangles_.size(); t += 3) {
    uint32_t a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
    Vec3 face = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    n[a] += face;
    n[b] += face;
    n[c] += face;
  }
  // A vertex used by no triangle, or whose faces cancel out, has a zero sum that cannot be
  // normalised; it gets straight up.
  for (auto& v : n) v = glm::length(v) > 0 ? glm::normalize(v) : Vec3(0, 1, 0);
  normals_ = std::move(n);
  ++version_;
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  // Starting from a real vertex instead of zero keeps the origin out of the box of a mesh that
  // lies away from it.
  Vec3 lo = vertices_.front(), hi = vertices_.front();
  for (auto& v : vertices_) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds_ = Bounds::FromMinMax(lo, hi);
}

void MeshFilter::SetMesh(Ref<Mesh> mesh) {
  mesh_ = mesh;
  // mesh_ is the field that Fields exposes, while held_ is the owning share beside it. Both must
  // change together, or the filter would keep the former mesh alive.
  held_ = mesh.Weak().lock();
}

void MeshFilter::OnCreate() {
  // A copy made by instantiate shares the original's mesh and keeps it alive too.
  held_ = mesh_.Weak().lock();
}

void MeshFilter::Fields(FieldVisitor& visit) {
  visit("mesh", mesh_);
}

namespace {

// A missing key is no fault and leaves `out` empty. Entries may hold from N to 4 numbers; those
// beyond what V stores are checked and then dropped, so a uv of [0.5, 1, 7] gives (0.5, 1). A
// colour of three numbers gets alpha 1.
template <size_t N, class V>
std::string ReadVectors(const nlohmann::json& j, const char* key, std::vector<V>& out) {
  if (!j.contains(key)) return {};
  const auto& list = j[key];
  if (!list.is_array()) return std::string("\"") + key + "\" must be a list";
  for (auto& e : list) {
    if (!e.is_array() || e.size() < N || e.size() > 4)
      return std::string("\"") + key + "\": bad entry " + ShortJson(e);
    float f[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < e.size(); ++i) {
      if (!JsonFloat(e[i], f[i])) return std::string("\"") + key + "\": bad entry " + ShortJson(e);
    }
    if constexpr (std::is_same_v<V, Vec2>) out.push_back({f[0], f[1]});
    if constexpr (std::is_same_v<V, Vec3>) out.push_back({f[0], f[1], f[2]});
    if constexpr (std::is_same_v<V, Color>) out.push_back({f[0], f[1], f[2], f[3]});
  }
  return {};
}

template <class I>
std::string ReadIndices(const nlohmann::json& j, const char* key, std::vector<I>& out) {
  if (!j.contains(key)) return {};
  const auto& list = j[key];
  if (!list.is_array()) return std::string("\"") + key + "\" must be a list of whole numbers";
  for (auto& e : list) {
    uint64_t index = 0;
    if (!JsonIndex(e, std::numeric_limits<I>::max(), index))
      return std::string("\"") + key + "\": bad index " + ShortJson(e);
    out.push_back(static_cast<I>(index));
  }
  return {};
}

}  // namespace

std::shared_ptr<Object> LoadMeshFile(Runtime&, const std::filesystem::path& file,
                                     std::string_view path) {
  const std::string label = "mesh " + file.string();
  nlohmann::json j;
  if (std::string error; !ReadJsonFile(file, j, error)) {
    Log::Error("mesh " + error);
    return nullptr;
  }
  if (!j.is_object()) {
    Log::Error(label + ": not a JSON object");
    return nullptr;
  }
  // A built-in comes back as the shared mesh under its built-in name, not the file's. It has to be
  // the only key, since other data would have to alter that shared mesh.
  if (j.contains("builtin")) {
    auto m = j["builtin"].is_string() && j.size() == 1
                 ? Mesh::Builtin(j["builtin"].get<std::string>())
                 : nullptr;
    if (!m)
      Log::Error(
          label +
          ": \"builtin\" must name one of Cube, Sphere, Capsule, Cylinder, Plane, Quad, alone");
    return m;
  }
  static const char* const keys[] = {"vertices", "triangles", "normals",
                                     "uv",       "colors",    "boneIndices"};
  // Unknown keys are refused so that a misspelt "normal" is reported instead of silently ignored.
  for (const auto& item : j.items()) {
    const std::string& k = item.key();
    if (std::find_if(std::begin(keys), std::end(keys), [&k](const char* x) { return k == x; }) ==
        std::end(keys)) {
      Log::Error(label + ": unknown key '" + k + "'");
      return nullptr;
    }
  }
  std::vector<Vec3> vertices, normals;
  std::vector<Vec2> uv;
  std::vector<Color> colors;
  std::vector<uint32_t> triangles;
  std::vector<int> bones;
  std::string fault = ReadVectors<3>(j, "vertices", vertices);
  // Each read runs only while no fault is known, so the first one is the one logged.
  if (fault.empty()) fault = ReadVectors<3>(j, "normals", normals);
  if (fault.empty()) fault = ReadVectors<2>(j, "uv", uv);
  if (fault.empty()) fault = ReadVectors<3>(j, "colors", colors);
  if (fault.empty()) fault = ReadIndices(j, "triangles", triangles);
  if (fault.empty()) fault = ReadIndices(j, "boneIndices", bones);
  if (!fault.empty()) {
    Log::Error(label + ": " + fault);
    return nullptr;
  }
  std::string name(path);
  if (size_t slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
  auto m = std::make_shared<Mesh>(name);
  m->SetVertices(std::move(vertices));
  // The chain stops at the first refusal. The setter has then logged the details, and the error
  // below adds which file it was.
  bool ok = m->SetTriangles(std::move(triangles)) && m->SetUv(std::move(uv)) &&
            m->SetColors(std::move(colors)) && m->SetBoneIndices(std::move(bones));
  // Without normals in the file they are worked out from the triangles, which is why those must
  // already be set.
  if (ok && normals.empty())
    m->RecalculateNormals();
  else if (ok)
    ok = m->SetNormals(std::move(normals));
  if (!ok) {
    Log::Error(label + ": inconsistent mesh data");
    return nullptr;
  }
  return m;
}

}  // namespace engine
