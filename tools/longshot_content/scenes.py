"""The start-up scene (the loader and the kit's managers) and the main scene (the camera rig,
the controller with its aim tuning, the sky)."""

import math

from content_lib import comp, entity, ref, res, tf

from .common import BUTTON_CLICK, EYE_HEIGHT, MUSIC


def write_startup(out):
    """The loader, and the kit's managers, which live as long as the start-up scene."""
    sound = entity("SoundManager", [
        comp("SoundManager", oneShotAudioSource=ref("Kit/SoundManager/OneShot"),
             loopAudioSource=ref("Kit/SoundManager/Loop"),
             clipInfos=[{"Name": BUTTON_CLICK, "Path": "Sounds/%s.wav" % BUTTON_CLICK, "Type": "WAV"},
                        {"Name": "Loop", "Path": MUSIC + ".wav", "Type": "WAV"}],
             buttonClipIndex=0),
    ], [entity("OneShot", [comp("AudioSource", playOnAwake=False)]),
        entity("Loop", [comp("AudioSource", playOnAwake=False, loop=True)])])
    kit = entity("Kit", [], [
        entity("AccessManager", [comp("AccessManager")]),
        entity("DeviceManager", [comp("DeviceManager")]),
        sound,
        entity("ObjectManager", [comp("ObjectManager")]),
        entity("SpriteAtlasManager", [comp("SpriteAtlasManager",
                                           spriteAtlas=res("Atlases/Stages"))]),
        # Opponent names and countries; tools/names_content.py writes the lists and flags.
        entity("IoGameManager", [comp("IoGameManager", flagAtlas=res("Atlases/Flags"),
                                      CountryNamesFile=res("Data/country_names"),
                                      CountryNamesHighFile=res("Data/country_names_high"),
                                      EnglishNamesMakeFile=res("Data/english_names_make"),
                                      EnglishNamesGeneratedFile=res("Data/english_names_generated"))]),
    ])
    # The kit's root with the common UI (logo, dialogs) lives on past the start-up
    # scene; the game's answers to its back key and rate-app flow sit beside it.
    kit_root = {"template": "Prefabs/Kit/GameManager", "name": "GameManager"}
    dialogs = entity("KitDialogs", [comp("KitDialogs")])
    out.write_json("scenes/Startup.scene.json", {"entities": [
        entity("Loader", [comp("Loader")]), kit, kit_root, dialogs]})


# ---------------------------------------------------------------- aim tuning

# The scope's field of view and the unzoomed one, in degrees.
SCOPE_FOV = 15
WIDE_FOV = 60
# The largest aim weight. The weight falls as sqrt(d * s / 1000) once a target's hips are
# nearer the centre than 1000 * w^2 reference pixels: with 0.45 that is 11% of the screen's
# height, and half speed within a quarter of that.
AIM_WEIGHT = 0.45
# Reference pixels (s * screen pixels) of a portrait 9:16 screen's height: s = 1024 / width.
REFERENCE_HEIGHT = 1024 * 16 / 9


def aim_tuning():
    """The controller's aim figures: with the scope up and no target near the centre, a drag
    turns the view by as many degrees as the picture shows over the same pixels, so the
    picture under the finger moves as far as the finger (turn per pixel = weight * s * drag
    scale; picture degrees per pixel near the centre = 2 tan(fov / 2) / screen height)."""
    degrees_per_pixel_of_height = 2 * math.tan(math.radians(SCOPE_FOV / 2)) * 180 / math.pi
    drag_scale = degrees_per_pixel_of_height / (REFERENCE_HEIGHT * AIM_WEIGHT)
    return {"rangeZoom": {"min": SCOPE_FOV, "max": WIDE_FOV}, "fCameraMoveWeight": AIM_WEIGHT,
            "fDragScale": round(drag_scale, 5)}


# ---------------------------------------------------------------- main scene

def write_main(out):
    lens = entity("Camera", [
        comp("Camera", fieldOfView=60, nearClipPlane=0.3, farClipPlane=200, depth=-1,
             cullingMask=["Default", "TransparentFX", "Ignore Raycast", "Water", "Target", "Field"],
             clearFlags="SolidColor", backgroundColor=[0.55, 0.72, 0.9, 1]),
        comp("RotationBehaviour"),
        comp("TranslateBehaviour", isLocal=True),
        comp("NightVisionEffect", enabled=False),
        comp("AudioListener"),
    ], tag="MainCamera", transform=tf(position=[0, 0, 0]))
    rig = entity("GameCamera", [comp("GameCamera")], [lens],
                 transform=tf(position=[0, EYE_HEIGHT, 0]))
    player = entity("PlayerController", [
        comp("AudioSource", clip=res(MUSIC), loop=True, playOnAwake=False, volume=0.5),
        comp("BgsoundBehaviour"),
        comp("PlayerController", **aim_tuning()),
    ])
    # The sky: deep blue overhead fading to a pale horizon, drawn before the camera's view.
    sky = entity("Sky", [comp("GradientBackground", backgroundCam=ref("GameCamera/Camera"),
                              topColor=[0.18, 0.4, 0.78, 1], bottomColor=[0.86, 0.91, 0.96, 1],
                              gradientLayerMask=["Gradient"],
                              vertexColorOnly=res("Materials/VertexColor"))])
    out.write_json("scenes/Main.scene.json", {"entities": [
        entity("Input", [comp("ProcBehaviour"), comp("TakeScreenshot")]), rig, player, sky]})
