/*
 * Checks shader lookup by name, loading of materials from content files, the copies a renderer
 * makes for itself, and how values move between materials with different shaders. The fixture
 * gives each test a new runtime, which is passed to shader lookups and serves loads through Res().
 * Loaded materials are shared between callers, so pointer comparison is what tells a shared asset
 * from a renderer's own copy. Refusals are read back through a LogCapture, which has to exist
 * before the call whose lines it counts.
 */
#include <gmock/gmock.h>

#include "platform/core/log.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "render_fixture.h"

namespace engine::test {
namespace {

using RenderMaterial = RenderTest;

TEST_F(RenderMaterial, RegistryHoldsTheShadersContentNames) {
  for (const char* name : {"Standard", "Unlit/Color", "Unlit/Texture", "Unlit/VertexColor",
                           "Toon/Lit", "Toon/Blended Outline", "Custom/DeadHuman", "Custom/Preview",
                           "UI/Default", "Particles/Standard Unlit", "Hidden/NightVision"}) {
    auto s = Shader::Find(*rt, name);
    // The assertion ends the test at the first unknown name, because the next line dereferences
    // the result.
    ASSERT_TRUE(s) << name;
    EXPECT_TRUE(s->HasProperty("_Color")) << name << " needs a main colour";
  }
  auto outline = Shader::Find(*rt, "Toon/Blended Outline");
  EXPECT_TRUE(outline->GetOptions().outline);
  EXPECT_TRUE(outline->HasProperty("_OutlineColor"));
  EXPECT_TRUE(outline->HasProperty("_Outline"));
  // The gradient quad is seen from either side.
  EXPECT_TRUE(Shader::Find(*rt, "Unlit/VertexColor")->GetOptions().doubleSided);
}

TEST_F(RenderMaterial, UnknownShaderAnswersNullAndLogsOneLine) {
  LogCapture log;
  EXPECT_EQ(Shader::Find(*rt, "Toon/Nope"), nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("Toon/Nope"));

  auto m = Material::Create(Shader::Find(*rt, "Toon/Lit"));
  // Drops the line logged by the first failed lookup; without this the count at the end would be
  // three instead of two.
  log.Clear();
  // The failed lookup passes null into SetShader, which must answer false and keep the current
  // shader.
  EXPECT_FALSE(m->SetShader(Shader::Find(*rt, "Toon/Nope")));
  EXPECT_EQ(m->GetShader()->GetName(), "Toon/Lit");
  EXPECT_EQ(log.Lines().size(), 2u);  // the lookup, then the refused change
}

TEST_F(RenderMaterial, ReadingMaterialsMakesThisRenderersOwnCopiesOnce) {
  auto skin = Res().Load<Material>("Materials/Skin");
  auto outline = Res().Load<Material>("Materials/HumanOutline");
  ASSERT_TRUE(skin && outline);
  // Both renderers point at the same two assets, so b can show that copying for a changes nothing
  // elsewhere.
  auto* a = Entity::Create("A")->AddComponent<MeshRenderer>();
  auto* b = Entity::Create("B")->AddComponent<MeshRenderer>();
  a->SetSharedMaterials({skin, outline});
  b->SetSharedMaterials({skin, outline});

  EXPECT_EQ(a->GetSharedMaterial(), skin.get());
  // One call copies both slots, the outline in slot 1 as well as the skin in slot 0, and stores
  // the copies back in the renderer.
  auto instances = a->GetMaterials();
  ASSERT_EQ(instances.size(), 2u);
  EXPECT_NE(instances[0].Get(), skin.get());
  EXPECT_NE(instances[1].Get(), outline.get());
  EXPECT_EQ(instances[0]->GetName(), "Skin (Instance)");
  EXPECT_EQ(instances[1]->GetFloat("_Outline"), 0.02f);
  // From now on the shared list is those copies, and reading again copies nothing.
  auto shared = a->GetSharedMaterials();
  EXPECT_EQ(shared[0], instances[0]);
  EXPECT_EQ(shared[1], instances[1]);
  EXPECT_EQ(a->GetMaterials()[0], instances[0]);
  EXPECT_EQ(a->GetMaterial(), instances[0].Get());

  // Recolouring a's copy must reach neither the loaded asset nor b, which still points at that
  // asset.
  instances[0]->SetColor({0, 1, 0, 1});
  EXPECT_EQ(skin->GetColor(), (Color{1, 0.8f, 0.7f, 1}));
  EXPECT_EQ(b->GetSharedMaterial(), skin.get());
}

TEST_F(RenderMaterial, SetMaterialReplacesSlotZeroAndKeepsItAlive) {
  auto skin = Res().Load<Material>("Materials/Skin");
  auto outline = Res().Load<Material>("Materials/HumanOutline");
  auto* r = Entity::Create("R")->AddComponent<MeshRenderer>();
  r->SetSharedMaterials({skin, outline});
  Ref<Material> made;
  {
    // The test's shared pointer to this copy ends with the block, so from then on the material
    // lives through the renderer.
    auto fresh = Material::CopyOf(*outline);
    fresh->SetColor(skin->GetColor());
    made = fresh;
    r->SetMaterial(fresh);
  }
  ASSERT_TRUE(made);  // the renderer holds the material made in code
  EXPECT_EQ(r->GetSharedMaterial(), made.Get());
  EXPECT_EQ(r->GetSharedMaterials()[1].Get(), outline.get());
  EXPECT_EQ(r->GetMaterialCount(), 2u);

  // With no slots, reading answers null and does not create a material, while setting adds slot 0.
  auto* empty = Entity::Create("Empty")->AddComponent<MeshRenderer>();
  EXPECT_EQ(empty->GetMaterial(), nullptr);
  empty->SetMaterial(skin);
  EXPECT_EQ(empty->GetMaterialCount(), 1u);
}

TEST_F(RenderMaterial, CopyPropertiesLeavesTheShader) {
  auto outline = Res().Load<Material>("Materials/HumanOutline");
  auto dead = Material::Create(Shader::Find(*rt, "Custom/DeadHuman"), "Dead");
  // Only the float is set here. The colour keeps its shader default, so the end of the test can
  // tell whether defaults are copied too.
  dead->SetFloat("_Desaturation", 0.25f);
  auto m = Material::Create(Shader::Find(*rt, "Toon/Lit"));
  // The source has no such value. Its absence after the copy shows that copying replaces the whole
  // set and does not merge into it.
  m->SetFloat("_Stale", 3);

  m->CopyPropertiesFromMaterial(*outline);
  EXPECT_EQ(m->GetShader()->GetName(), "Toon/Lit");
  EXPECT_EQ(m->GetColor(), (Color{0.2f, 0.4f, 0.6f, 1}));
  EXPECT_EQ(m->GetColor("_OutlineColor"), (Color{1, 1, 0, 1}));
  EXPECT_FLOAT_EQ(m->GetFloat("_Outline"), 0.02f);
  EXPECT_EQ(m->GetMainTexture(), outline->GetMainTexture());
  // Enabled keywords travel with the values.
  EXPECT_TRUE(m->IsKeywordEnabled("_HINT"));
  EXPECT_FALSE(m->HasProperty("_Stale"));

  // The grey-out: the dead shader, then the dead material's values (its defaults included).
  ASSERT_TRUE(m->SetShader(dead->GetSharedShader()));
  // The shader has to be changed by a separate call, since copying leaves it alone. The grey (0.5,
  // 0.5, 0.5, 1) was never set on the source, yet it still replaces the outline's (0.2, 0.4, 0.6,
  // 1).
  m->CopyPropertiesFromMaterial(*dead);
  EXPECT_EQ(m->GetShader()->GetName(), "Custom/DeadHuman");
  EXPECT_EQ(m->GetColor(), (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_FLOAT_EQ(m->GetFloat("_Desaturation"), 0.25f);
  EXPECT_EQ(m->GetMainTexture(), nullptr);
}

TEST_F(RenderMaterial, SetShaderKeepsOnlyValuesTheNewShaderHas) {
  // Load hands out one shared material, so the shader is changed on a copy and the loaded one
  // stays as authored.
  auto m = Material::CopyOf(*Res().Load<Material>("Materials/HumanOutline"));
  ASSERT_TRUE(m->SetShader(Shader::Find(*rt, "Unlit/Color")));
  EXPECT_EQ(m->GetColor(), (Color{0.2f, 0.4f, 0.6f, 1}));
  EXPECT_FALSE(m->HasProperty("_Outline"));
  // Reading a property the shader lacks gives zero, not an error.
  EXPECT_EQ(m->GetFloat("_Outline"), 0);
  EXPECT_EQ(m->GetMainTexture(), nullptr);
}

TEST_F(RenderMaterial, MaterialResourceLoadsItsShaderAndValues) {
  auto m = Res().Load<Material>("Materials/HumanOutline");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetName(), "HumanOutline");
  EXPECT_EQ(m->GetShader()->GetName(), "Toon/Blended Outline");
  ASSERT_NE(m->GetMainTexture(), nullptr);
  EXPECT_EQ(m->GetMainTexture()->GetWidth(), 2);
  EXPECT_EQ(Res().Load<Material>("Materials/HumanOutline"), m);  // loaded once
  // An authored colour of three numbers is opaque.
  EXPECT_EQ(Res().Load<Material>("Materials/Skin")->GetColor().a, 1);
}

TEST_F(RenderMaterial, BadMaterialFilesAreLoggedAndNotLoaded) {
  for (const char* path : {"Materials/UnknownShader", "Materials/BadColor", "Materials/NotJson"}) {
    // A new capture for each path means an error from an earlier file cannot satisfy the check for
    // a later one.
    LogCapture log;
    EXPECT_EQ(Res().Load<Material>(path), nullptr) << path;
    // The first ten characters are "Materials/", so "Materials/BadColor" becomes
    // "BadColor.material.json", the file name the error has to mention.
    std::string file = std::string(path).substr(10) + ".material.json";
    EXPECT_TRUE(log.Contains(file, LogLevel::Error)) << path;
  }
}

}  // namespace
}  // namespace engine::test
