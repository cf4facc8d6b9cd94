"""The interface scene: the play view, the scope, the status panel, the success and failure
views and the tutorial's guide."""

from content_lib import box, comp, entity, image, ref, stretch, text, ui

from .common import behaviour_button, bold, pop_in, styled_button, text_shadow
from .stage_map_ui import stage_map, stages_button, star_row


def shot_feedback_hud(base):
    """The shot's flash over the whole view, and the hit marker at the crosshair; both hidden
    until a shot and never in the way of a touch."""
    root = base + "/ShotFeedback"
    quiet = {"interactable": False, "blocksRaycasts": False}
    flash = ui("Flash", stretch(), [comp("CanvasGroup", alpha=0, **quiet)], [
        ui("Tint", stretch(), [image(color=[1, 0.9, 0.7, 0.18])]),
        ui("Glow", box([0.5, 0.5], [0, -140], [1100, 1100]), [image("Icons/MuzzleFlash")]),
    ], active=False)
    marker = ui("HitMarker", box([0.5, 0.5], [0, 0], [150, 150]),
                [comp("CanvasGroup", alpha=0, **quiet), image("Icons/HitMarker")], active=False)
    return ui("ShotFeedback", stretch(), [comp("ShotFeedback", m_flash=ref(root + "/Flash"),
                                               m_hitMarker=ref(root + "/HitMarker"))],
              [flash, marker])


def icon_rows():
    """The enemy row (an empty slot per target; the filled icon over it shows once the target
    is down) and the bullets (a round per bullet left over the empty case it leaves)."""
    enemies = []
    for i in range(5):
        at = box([0, 0.5], [10 + i * 86, 0], [76, 76], [0, 0.5])
        enemies += [ui("Slot%d" % (i + 1), at, [image("Icons/EnemySlot")]),
                    ui("Enemy%d" % (i + 1), at, [image("Icons/Enemy")])]
    bullets = []
    for i in range(8):
        at = box([1, 0.5], [-20 - i * 52, 0], [44, 88], [1, 0.5])
        bullets += [ui("Case%d" % (i + 1), at, [image("Icons/BulletSlot")]),
                    ui("Bullet%d" % (i + 1), at, [image("Icons/Bullet")])]
    return enemies, bullets


# The success and failure views keep the middle of the screen clear, where the targets stand
# and fall: the title sits high (below the stage label, the enemy row and the targets figure),
# the button low, above the bullets.
VIEW_TITLE_Y = -470
VIEW_BUTTON_Y = 560


def view_title(label, colour):
    return ui("Title", box([0.5, 1], [0, VIEW_TITLE_Y], [960, 170]), [image("Icons/Panel")], [
        ui("Text", stretch(), [bold(label, 104, color=colour), text_shadow()])])


def success_view(base):
    """Fades in while its title pops up. AdRoom is the free band kept for a house-ad panel:
    960 x 240 reference pixels at the bottom centre, between the bullets and the button."""
    return ui("Success", stretch(), [comp("CanvasGroup"),
                                     comp("UIFadeAnimation", animateOnEnable=True, animTime=0.25,
                                          startFromTransparent=True, fadeOutValue=1,
                                          repeatNum=1)], [
        dict(view_title("STAGE CLEAR", [1, 0.88, 0.3, 1]),
             components=[image("Icons/Panel"), pop_in(0.4, 0.7)]),
        star_row(base),
        # The kit's cross-promotion panel: it hides itself while there is nothing to promote.
        ui("AdRoom", box([0.5, 0], [0, 290], [960, 240]), None, [
            {"template": "Prefabs/Kit/HouseAdNative", "name": "HouseAdNative", "rect": stretch()}]),
        styled_button("Next", box([0.5, 0], [0, VIEW_BUTTON_Y], [460, 150]), "ButtonNextStage",
                      base + "/Success/Next", "Icons/ButtonGreen", "NEXT", 64),
    ], active=False)


def failed_view(base):
    return ui("Failed", stretch(), None, [
        view_title("FAILED", [1, 0.45, 0.35, 1]),
        # Why, when the stage was lost on something other than the bullets (a bystander hit).
        ui("Reason", box([0.5, 1], [0, VIEW_TITLE_Y - 150], [960, 110]), [bold("", 54, color=[1, 1, 1, 1]),
                                                                         text_shadow()]),
        styled_button("Restart", box([0.5, 0], [0, VIEW_BUTTON_Y], [460, 150]), "ButtonRestart",
                      base + "/Failed/Restart", "Icons/ButtonOrange", "RESTART", 64),
    ], active=False)


GUIDE_LOOP = 3.2


def tutorial_guide():
    """The tutorial's "press, drag, release": a hand presses (a ring shows under its
    fingertip), drags up and across, and lets go, over and over, while the three words above
    light up in turn; while the scope is up, a line at the bottom says what to do next. On real
    time, so it keeps moving whatever the game's clock does."""
    base = "Canvas/Interface/Guide"
    dim, lit = [1, 1, 1, 0.45], [1, 0.86, 0.3, 1]
    # The hand shows, rests a moment on the screen, then presses, drags and lets go.
    press, drag, release = (0.75, 1.0), (1.0, 2.3), (2.3, 2.55)

    def word(name, x, label, caption, at):
        start, end = at
        colour = {"path": name + "/Word", "property": "field", "component": "Text",
                  "field": "color"}
        for channel, off, on in zip("xyzw", dim, lit):
            colour[channel] = [[0, off], [start - 0.01, off], [start, on], [end + 0.5, on],
                               [end + 0.51, off], [GUIDE_LOOP, off]]
        return colour, ui(name, box([0.5, 0.5], [x, 600], [340, 170]), None, [
            ui("Word", box([0.5, 1], [0, -40], [340, 80]), [bold(label, 66, color=dim),
                                                              text_shadow()]),
            ui("Caption", box([0.5, 0], [0, 30], [340, 50]),
               [text(caption, 34, color=[1, 1, 1, 0.9]), text_shadow()])])

    tracks = []
    words = []
    for name, x, label, caption, at in [("Press", -330, "PRESS", "to raise the scope", press),
                                        ("Drag", 0, "DRAG", "to aim", drag),
                                        ("Release", 330, "RELEASE", "to fire", release)]:
        track, element = word(name, x, label, caption, at)
        tracks.append(track)
        words.append(element)
    # The finger: from lower left up to the right; the hand leans in while pressed.
    start, end = [-170, -360], [150, -110]
    tracks += [
        {"path": "Finger", "property": "localPosition",
         "x": [[0, start[0]], [drag[0], start[0]], [drag[1], end[0]], [GUIDE_LOOP, end[0]]],
         "y": [[0, start[1]], [drag[0], start[1]], [drag[1], end[1]], [GUIDE_LOOP, end[1]]]},
        {"path": "Finger/Hand", "property": "localScale",
         "x": [[0, 1], [press[0], 1], [press[1], 0.86], [release[0], 0.86], [release[1], 1]],
         "y": [[0, 1], [press[0], 1], [press[1], 0.86], [release[0], 0.86], [release[1], 1]]},
        {"path": "Finger/Ring", "property": "active",
         "x": [[0, 0], [press[1], 0], [press[1] + 0.01, 1], [release[0], 1],
               [release[0] + 0.01, 0], [GUIDE_LOOP, 0]]},
        {"path": "Finger/Hand", "property": "field", "component": "Image", "field": "color",
         "w": [[0, 0], [0.3, 1], [release[1] + 0.25, 1], [GUIDE_LOOP - 0.05, 0],
               [GUIDE_LOOP, 0]]},
    ]
    finger = ui("Finger", box([0.5, 0.5], start, [10, 10]), None, [
        ui("Ring", box([0.5, 0.5], [0, 0], [110, 110]), [image("Icons/Ring")], active=False),
        # The picture's fingertip is 42% across and 6% down: the pivot, so it touches the point.
        ui("Hand", box([0.5, 0.5], [0, 0], [190, 190], [0.42, 0.94]), [image("Icons/Hand")]),
    ])
    ready = ui("Ready", stretch(), [comp("Animator", defaultState="Show", updateMode="UnscaledTime",
                                         states=[{"name": "Show", "loop": True,
                                                  "length": GUIDE_LOOP, "tracks": tracks}])],
               words + [finger])
    aiming = ui("Aiming", box([0.5, 0], [0, 380], [1000, 90]), None, [
        ui("Text", stretch(), [bold("DRAG TO AIM, RELEASE TO FIRE", 52, color=[1, 1, 1, 1]),
                               text_shadow()])])
    return ui("Guide", stretch(), [comp("TutorialGuide", m_ready=ref(base + "/Ready"),
                                        m_aiming=ref(base + "/Aiming"))], [ready, aiming])


def interface():
    base = "Canvas/Interface"
    white = [1, 1, 1, 1]
    enemies, bullets = icon_rows()
    # Reference screen 1080 x 1920, rows from the top: time, stage label and settings;
    # enemy icons; the targets panel; the preview (while aiming). The status panel (at the
    # stage start) sits low, over the ground and the gun, where no stage has a landmark (the
    # wheel, the towers and the wind wheels stand in the sky); the bullets below it.
    play_view = ui("PlayView", stretch(), None, [
        ui("Enemies", box([0, 1], [20, -160], [440, 90], [0, 1]), None, enemies),
        ui("Bullets", box([1, 0], [-20, 40], [440, 100], [1, 0]), None, bullets),
        ui("Targets", box([0.5, 1], [0, -300], [400, 90]), [image("Icons/Panel")], [
            ui("TargetText", stretch(), [text("", 56, color=white)])]),
    ])
    status = ui("Status", box([0.5, 0], [0, 255], [900, 200]), [image("Icons/Panel")], [
        ui("LevelText", box([0.5, 1], [0, -40], [600, 70]), [text("LEVEL 1", 56, color=white)]),
        ui("NowStage", box([0, 0.5], [20, 0], [160, 160], [0, 0.5]), [image("StageImage/000")]),
        ui("NextStage", box([1, 0.5], [-20, 0], [160, 160], [1, 0.5]), [image("StageImage/004")]),
        ui("Bar", box([0.5, 0], [0, 35], [520, 40]), [image("Icons/Panel")], [
            ui("Fill", stretch(), [image("Icons/Bar", imageType="Filled", fillMethod="Horizontal",
                                         fillOrigin=0, fillAmount=0)])]),
        ui("StatusText", box([0.5, 0], [0, 100], [300, 60]), [text("0/20", 40, color=white)]),
    ])
    # The lens keeps its round shape on any screen; black fills the rest.
    black = [0, 0, 0, 1]
    scope = ui("Scope", stretch(), None, [
        ui("Lens", box([0.5, 0.5], [0, 0], [1080, 1080]), [image("Icons/Scope")]),
        ui("Above", {"anchorMin": [0, 0.5], "anchorMax": [1, 1], "pivot": [0.5, 0],
                     "position": [0, 540], "size": [0, -540]}, [image(color=black)]),
        ui("Below", {"anchorMin": [0, 0], "anchorMax": [1, 0.5], "pivot": [0.5, 1],
                     "position": [0, -540], "size": [0, -540]}, [image(color=black)]),
    ], active=False)
    children = [
        ui("StageLabel", box([0.5, 1], [0, -60], [600, 90]),
           [text("STAGE 1", 64, color=white), comp("TextBehaviour"),
            comp("UINumberAnimation", animTime=0.6)]),
        scope,
        play_view,
        ui("Main", stretch(), None, [status, stages_button(base)]),
        shot_feedback_hud(base),
        # Under the counters at the top, clear of a target the scope was on as the view widens.
        ui("Alert", box([0.5, 1], [0, -440], [800, 140]),
           [text("", 96, color=[1, 0.9, 0.2, 1]), comp("Shadow"), comp("TextBehaviour"),
            pop_in(0.3)], active=False),
        # Clear until a target's preview camera feeds it (the camera then clears to this colour).
        ui("Preview", box([1, 1], [-30, -280], [300, 300], [1, 1]), [comp("PreviewBehaviour")],
           [ui("Image", stretch(), [comp("RawImage", raycastTarget=False, color=[1, 1, 1, 0])])],
           active=False),
        ui("TapToPlay", box([0.5, 0], [0, 420], [800, 120]), [text("TAP TO PLAY", 72, color=white)]),
        # The time label: empty until the game sets a time on it (the stage flow sets none).
        ui("Time", box([0, 1], [30, -40], [300, 70], [0, 1]), [text("", 44, "MiddleLeft", white)]),
        behaviour_button("Hint", box([0, 0], [40, 180], [150, 150], [0, 0]), "ButtonHint",
                         base + "/Hint", "Icons/Hint", active=False),
        behaviour_button("Setting", box([1, 1], [-30, -30], [120, 120], [1, 1]), "ButtonConfig",
                         base + "/Setting", "Icons/Setting"),
        success_view(base),
        failed_view(base),
        tutorial_guide(),
        stage_map(base),
    ]
    listener = comp(
        "InterfaceEventListener",
        m_stageLabel=ref(base + "/StageLabel"),
        m_scope=ref(base + "/Scope"),
        m_PlayView=ref(base + "/PlayView"),
        m_SuccessView=ref(base + "/Success"),
        m_FailedView=ref(base + "/Failed"),
        m_alert=ref(base + "/Alert"),
        Enemies=[ref(base + "/PlayView/Enemies/Enemy%d" % (i + 1)) for i in range(5)],
        Bullets=[ref(base + "/PlayView/Bullets/Bullet%d" % (i + 1)) for i in range(8)],
        m_preview=ref(base + "/Preview"),
        m_status=ref(base + "/Main/Status"),
        m_level_text=ref(base + "/Main/Status/LevelText"),
        m_status_text=ref(base + "/Main/Status/StatusText"),
        m_target_text=ref(base + "/PlayView/Targets/TargetText"),
        m_bullet=ref(base + "/PlayView/Bullets"),
        m_status_bar=ref(base + "/Main/Status/Bar/Fill"),
        m_main=ref(base + "/Main"),
        m_hint=ref(base + "/Hint"),
        m_now_stage=ref(base + "/Main/Status/NowStage"),
        m_next_stage=ref(base + "/Main/Status/NextStage"),
        m_tap_to_play=ref(base + "/TapToPlay"),
        m_setting=ref(base + "/Setting"),
        m_second=ref(base + "/Time"),
    )
    return ui("Interface", stretch(), [listener], children)


def write_main_ui(out):
    canvas = entity("Canvas", [
        comp("Canvas"),
        comp("CanvasScaler", uiScaleMode="ScaleWithScreenSize", referenceResolution=[1080, 1920],
             matchWidthOrHeight=0.5),
        comp("GraphicRaycaster"),
        comp("CanvasBehaviour", nDepth="UI"),
    ], [interface()], layer="UI",
        rect={"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5], "size": [1080, 1920]})
    out.write_json("scenes/MainUI.scene.json", {"entities": [
        entity("EventSystem", [comp("EventSystem")]), canvas]})
