"""The game's content: the build list, the interface, start-up, main, tutorial and stage
scenes, the resource templates, materials, synthesised sounds and pictures."""

from .audio import write_gunshot, write_hit_sounds, write_music, write_sounds
from .interface import write_main_ui
from .materials import write_materials, write_stage_materials
from .pictures import write_interface_pictures, write_pictures, write_shot_pictures
from .scenes import write_main, write_startup
from .stage_map_ui import write_map_pictures
from .stages import stage_table, write_stages
from .templates import write_templates

__all__ = ["stage_table", "write_content"]


def write_content(out):
    """Writes every file of the game's content into the ContentFolder `out`."""
    write_pictures(out)
    write_interface_pictures(out)
    write_map_pictures(out)
    write_sounds(out)
    write_gunshot(out)
    write_hit_sounds(out)
    write_music(out)
    write_shot_pictures(out)
    write_materials(out)
    write_stage_materials(out)
    write_templates(out)
    write_startup(out)
    write_main_ui(out)
    write_main(out)
    write_stages(out)
