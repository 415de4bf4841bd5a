// assets/README.md: where each generated asset lives and what its fields mean. Written by the tool so the
// description never drifts from what the tool makes.

#include "tools/assetgen/generators.h"

namespace assetgen {

void makeReadme(Context& ctx) {
    ctx.writeText("README.md", R"(# Plankway assets

Everything in this folder except `levels/` and `lang/` (the language tables, written by hand: a
`key = text` table per language, `en.lang` the English that answers every key another leaves out) is
written by `tools/assetgen` from a seed
(`assetgen [--out DIR] [--seed N] [--only PART]`, default: this folder, seed 1). Do not edit the files by hand:
change the tool and run it again. `tests/scenes/assets_test.cpp` checks that a fresh run gives the committed files.

Picture fields in the JSON files hold resource-store paths without extension: `resources.image("themes/top_0")`
loads `assets/themes/top_0.png`. Colours are `[r, g, b]` from 0 to 1. PNGs are RGBA, top row first.

## sounds/ - 16-bit PCM mono WAV, 44100 Hz

| file | used for | length |
| --- | --- | --- |
| `reveal.wav` | an opponent is revealed | 0.6 s |
| `click.wav` | a button press | 0.08 s |
| `run_ground.wav` | running on ground, loop | 1.2 s |
| `run_bridge.wav` | running on a bridge, loop | 1.2 s |
| `jump.wav` | a jump | 0.4 s |
| `plank_pickup.wav` | a plank picked up | 0.25 s |
| `bridge_build.wav` | a plank laid | 0.3 s |
| `fall_water.wav` | a fall into the water | 1.1 s |
| `climb.wav` | a climb onto an island | 0.45 s |
| `boxing_hit.wav` | a boxing hit | 0.35 s |
| `win_step.wav` | a win step reached | 0.5 s |
| `win.wav` | the result panel | 1.45 s |
| `speed_pickup.wav` | a speed pickup | 0.55 s |
| `coin.wav` | a coin of the coin effect | 0.4 s |
| `bridge_loop.wav` | the bridge source, loop | 1.6 s |
| `countdown.wav` | start countdown: beeps at 0, 0.517 and 1.033 s, "go" at 1.55 s | 2.1 s |

One-shots peak at about -3 dBFS and start and end at rest; loops peak at about -7 dBFS and repeat without a seam.

## flag/ - 64x40 country flags

One PNG per country, named by the English country name in lower case with spaces kept
(`united states.png`, `south korea.png`), plus `default.png`, the flag shown when the country is unknown.
The flag ids are the order in which the resource store lists the folder: byte order of the names.
`ORDER.txt` writes that order down, one name per line (so `default` sits among the countries where its name
sorts); the tests check that it matches the files.

## HumanName.txt

The opponents' first names, one per line, separated by a line feed, with no final line feed and no empty
lines (the game keeps every piece of the split, so a trailing line feed would give an empty name).

## characters/

`looks.json`: an array of character looks; entry i is character id i, entry 0 the default one.

| field | meaning |
| --- | --- |
| `name` | shown in the shop |
| `price` | coins (0 for the default look) |
| `body`, `skin`, `legs` | colours of the shirt and arms, the head and hands, the trousers |
| `hat` | `none`, `cap`, `tophat`, `beanie`, `bandana`, `horns`, `bow` or `helmet` |
| `hatColor` | colour of the hat (for `horns`: the horns; the helmet under them is grey metal) |
| `hair` | `none`, `short`, `long` or `spiky` |
| `hairColor` | colour of the hair |

`icon_<i>.png` (256x256, transparent): flat front view of look i for the shop tile. Every figure carries the
same gold crown object in the game (shown over the leader); it is not part of the look.

## planks/

`skins.json`: an array of plank skins; entry i is skin id i.

| field | meaning |
| --- | --- |
| `name` | shown in the shop |
| `color` | the wood's colour |
| `stripe` | colour of the painted band along the middle of the plank |
| `openLevel` | the player level from which the skin can be chosen; strictly increasing, the first 0 |
| `price` | coins |

`skin_<i>.png` (128x32, tiles in both directions, grain along x): the texture of a plank in races.
`preview_<i>.png` (256x256): a short bridge of the skin for the shop. `icon_<i>.png` (256x256): a stack of three
planks for the shop tile.

## themes/

`themes.json`: `themes` (the theme files, resource paths) and `process` (the cycle of theme slots, one per
group of five levels; each entry an index into `themes`). `theme_<i>.json`:

| field | meaning |
| --- | --- |
| `name` | tropical, meadow, autumn, snow, desert |
| `groundTop` | island top texture (256x256, tiles) |
| `groundBot` | island side texture (256x256, tiles; strata run along x) |
| `water` | water texture (256x256, tiles) |
| `skyTop`, `skyHorizon` | sky colours at the zenith and at the horizon |
| `fog` | fog colour |
| `progress` | the theme's round picture on the level progress bar (128x128) |

## ui/

All with a deep ink outline (`#2B2440`) on a transparent background.

| file | size | nine-slice border |
| --- | --- | --- |
| `button_green.png` (play), `button_blue.png`, `button_orange.png`, `button_red.png`, `button_grey.png` (disabled) | 256x96 | 40 px left and right, 40 top, 48 bottom |
| `panel.png` (light), `panel_dark.png` (overlay) | 256x256 | 48 px |
| `tile.png` (shop tile), `tile_selected.png` (chosen tile) | 192x192 | 40 px left and right, 40 top, 48 bottom |
| `bar_bg.png`, `bar_fill.png` (progress bar back and fill) | 256x40 | 20 px left and right |
| `coin.png`, `lock.png`, `tick.png`, `star_empty.png`, `star_full.png` | 128x128 | - |
| `icon_<name>.png`: `pause`, `sound_on`, `sound_off`, `home`, `retry`, `next`, `shop`, `close`, `video` (white glyphs for buttons); `gift`, `calendar`, `speed`, `plank`, `glove`, `crown` (in colour) | 128x128 | - |
)");
}

} // namespace assetgen
