// DrawBatches: a frame's opaque meshes gathered into few draws, without any GL.
// What has stood still for a while (the scenery) is merged per draw state into one
// world-space vertex list, kept until a member moves, changes or goes; what moves is
// drawn by instancing, one list of instances per mesh and draw state. A material's
// colour travels with each vertex or instance, so materials that differ only in colour
// share a draw. The renderer uploads the lists and draws them in Order().
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"

namespace engine {

class Material;
class Mesh;
class MeshRenderer;
class Texture;

// The shading of the mesh program (its uMode).
enum class BatchShading { Unlit = 0, Lit = 1, Toon = 2, Dead = 3 };

// Everything a draw sets but the colour and the placement.
struct BatchState {
  BatchShading shading = BatchShading::Unlit;
  bool vertexColor = false;
  bool doubleSided = false;
  // The outline hull: the back faces pushed out by `outline`, unlit, untextured.
  bool hull = false;
  float outline = 0;
  float desaturation = 1;
  Texture* texture = nullptr;  // null: white
  int queue = 2000;
  int layer = 0;
  // A renderer's later slots draw over its earlier ones, so they keep their turn.
  int slot = 0;
  bool operator==(const BatchState&) const = default;
};

struct BatchVertex {
  float px, py, pz, nx, ny, nz, u, v, r, g, b, a;
  float tint[4];
};

struct BatchInstance {
  float model[16];
  float tint[4];
};

struct StaticBatch {
  BatchState state;
  // Changes whenever the vertices do.
  uint64_t version = 0;
  std::vector<BatchVertex> vertices;
  std::vector<uint32_t> indices;
  int order = 0;
};

struct InstanceBatch {
  BatchState state;
  Mesh* mesh = nullptr;
  int first = 0, count = 0;  // into Instances()
  int order = 0;
};

class DrawBatches {
 public:
  // Frames a renderer stands still before it joins the scenery.
  static constexpr int kSettleFrames = 30;

  // Whether a slot with this material is drawn by the batches: an opaque shader.
  static bool Takes(const Material& m);

  void Begin();
  // Renderer r's slots that Takes() (all of them once its mesh has triangles).
  void Add(MeshRenderer& r);
  void End();

  const std::vector<StaticBatch>& Statics() const { return statics_; }
  const std::vector<InstanceBatch>& Instanced() const { return instanced_; }
  const std::vector<BatchInstance>& Instances() const { return instances_; }
  struct Entry {
    bool isStatic;
    int index;
  };
  // Every batch in drawing order: by queue, then slot, then first appearance.
  const std::vector<Entry>& Order() const { return order_; }
  const BatchState& StateOf(const Entry& e) const {
    return e.isStatic ? statics_[e.index].state : instanced_[e.index].state;
  }

 private:
  struct MaterialInfo {
    uint64_t version = 0;
    uint64_t seen = 0;
    bool takes = false;
    bool outlineShader = false;
    BatchState body;
    Color color;
    Color outlineColor;
    float outline = 0;
  };
  struct Record {
    uint64_t stamp = 0;
    uint64_t seen = 0;
    int still = 0;
  };
  // One static draw as it was merged: equal lists mean the same vertices.
  struct Member {
    int renderer;
    int slot;
    bool hull;
    uint64_t stamp;
    int mesh;
    uint64_t meshVersion;
    int material;
    uint64_t materialVersion;
    int layer;
    bool operator==(const Member&) const = default;
  };
  struct Pending {
    MeshRenderer* renderer;
    Mesh* mesh;
    BatchState state;
    Color tint;
    Member member;
    int order;
  };

  const MaterialInfo& Info(Material& m);
  void Rebuild();

  uint64_t frame_ = 0;
  int order_counter_ = 0;
  std::unordered_map<int, MaterialInfo> materials_;
  std::unordered_map<int, Record> records_;
  std::vector<Pending> staticNow_, moving_;
  std::vector<Member> members_, lastMembers_;
  std::vector<StaticBatch> statics_, spareStatics_;
  std::vector<std::vector<Member>> staticMembers_, spareMembers_;
  std::vector<int> groupOf_;
  std::vector<InstanceBatch> instanced_;
  std::vector<BatchInstance> instances_;
  std::vector<int> instanceBatchOf_;
  std::vector<Entry> order_;
  uint64_t versions_ = 0;
};

}  // namespace engine
