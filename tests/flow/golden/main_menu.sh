#!/usr/bin/env bash
# Writes main_menu.screen (next to this script) on standard output: the
# screen of GoldenScreens.MainMenuOfTheDefaultBoardOverTheDesktop, worked out
# from the screen's description, never from a run of Parvolin. The screen is
# the desktop, the title bar, and the main menu on its first item with that
# item's description line and the main key legend. The intro screen and the
# scanning window came and went before and put back what they covered.
#
# Each window is drawn as the window toolkit draws one: its text block with
# the text attribute, the double frame and the title with the frame
# attribute, then the shadow, which sets only the attributes of the row
# below (columns left+1 to right+2) and of the two columns to the right
# (rows top+1 to bottom). Cells off the screen are skipped.
set -euo pipefail

declare -a ch at  # character (code page 437) and attribute of each cell

put() {  # put ROW COL CODE ATTR
  if (($1 >= 0 && $1 < 25 && $2 >= 0 && $2 < 80)); then
    ch[$1 * 80 + $2]=$3
    at[$1 * 80 + $2]=$4
  fi
}
shade() {  # shade ROW COL ATTR: the attribute alone
  if (($1 >= 0 && $1 < 25 && $2 >= 0 && $2 < 80)); then at[$1 * 80 + $2]=$3; fi
}
text() {  # text ROW COL ATTR STRING (ASCII)
  local k code
  for ((k = 0; k < ${#4}; ++k)); do
    printf -v code '%d' "'${4:k:1}"
    put "$1" $(($2 + k)) "$code" "$3"
  done
}
codes() {  # codes ROW COL ATTR CODE...: characters given by their codes
  local row=$1 col=$2 attr=$3
  shift 3
  for code in "$@"; do put "$row" "$col" "$code" "$attr"; col=$((col + 1)); done
}
# window TOP LEFT BOTTOM RIGHT FRAMED TEXTATTR FRAMEATTR SHADOWATTR TITLE
window() {
  local top=$1 left=$2 bottom=$3 right=$4 framed=$5 textAttr=$6 frameAttr=$7
  local shadowAttr=$8 title=$9 r c
  for ((r = top; r <= bottom; ++r)); do
    for ((c = left; c <= right; ++c)); do put $r $c 0x20 "$textAttr"; done
  done
  if ((framed)); then
    for ((r = top + 1; r < bottom; ++r)); do
      put $r "$left" 0xBA "$frameAttr"; put $r "$right" 0xBA "$frameAttr"
    done
    for ((c = left + 1; c < right; ++c)); do
      put "$top" $c 0xCD "$frameAttr"; put "$bottom" $c 0xCD "$frameAttr"
    done
    put "$top" "$left" 0xC9 "$frameAttr"; put "$top" "$right" 0xBB "$frameAttr"
    put "$bottom" "$left" 0xC8 "$frameAttr"; put "$bottom" "$right" 0xBC "$frameAttr"
    local n=${#title}
    if ((n > 0)); then
      c=$((((right - left - n + 1) >> 1) + left - 1))
      put "$top" $c 0xB5 "$frameAttr"
      text "$top" $((c + 1)) "$frameAttr" "$title"
      put "$top" $((c + n + 1)) 0 "$frameAttr"
      put "$top" $((c + n + 2)) 0xC6 "$frameAttr"
    fi
  fi
  for ((c = left + 1; c <= right + 2; ++c)); do shade $((bottom + 1)) $c "$shadowAttr"; done
  for ((r = top + 1; r <= bottom; ++r)); do
    shade $r $((right + 1)) "$shadowAttr"; shade $r $((right + 2)) "$shadowAttr"
  done
}

# The desktop: every cell B1h with attribute 7Eh.
for ((i = 0; i < 2000; ++i)); do ch[i]=0xB1; at[i]=0x7E; done

# Title bar: row 1, columns 3-76, no frame, 1Eh, shadow 07h; text from
# column 7.
window 1 3 1 76 0 0x1E 0 0x07 ""
text 1 7 0x1E "Parvolin ---- LAN Adapter SetUp And Diagnostics Version V2.50, 1998"

# Main Menu: rows 6-13, columns 18-58, double frame, text 3Fh, frame 3Bh,
# shadow 07h, title "  Main Menu "; item k on row 7 + k from column 24.
window 6 18 13 58 1 0x3F 0x3B 0x07 "  Main Menu "
row=7
for item in "View Current Configuration" "Set Up New Configuration" "Run Diagnostics" \
            "Save Configuration to File" "Load Configuration from File" "Exit Parvolin"; do
  text $row 24 0x3F "$item"
  row=$((row + 1))
done
# Item 0 highlighted: attribute 0Fh over the interior columns 19-57.
for ((c = 19; c <= 57; ++c)); do shade 7 $c 0x0F; done

# Item 0's description line: rows 21-22, columns 4-77, no frame, 2Fh,
# shadow 07h; text from column 6.
window 21 4 22 77 0 0x2F 0 0x07 ""
text 21 6 0x2F "Choose VIEW CURRENT CONFIGURATION to look at the current PCI LAN board"
text 22 6 0x2F "configuration."

# The main key legend: row 24, columns 0-79, 70h, shadow 07h (off the
# screen). 18h 19h are the arrows, 11h C4h D9h the Enter key.
window 24 0 24 79 0 0x70 0 0x07 ""
text 24 8 0x70 "Help = F1"
text 24 23 0x70 "Exit = Esc"
text 24 39 0x70 "Select = "
codes 24 48 0x70 0x18 0x19
text 24 57 0x70 "Accept   = "
codes 24 68 0x70 0x11 0xC4 0xD9

# The dump: glyphs as UTF-8 (code 0 as a blank), then the attributes.
glyph() {
  case $1 in
    0) g=' ' ;;
    $((0xB1))) g='▒' ;; $((0xBA))) g='║' ;; $((0xBB))) g='╗' ;; $((0xBC))) g='╝' ;;
    $((0xC8))) g='╚' ;; $((0xC9))) g='╔' ;; $((0xCD))) g='═' ;; $((0xB5))) g='╡' ;;
    $((0xC6))) g='╞' ;; $((0x18))) g='↑' ;; $((0x19))) g='↓' ;; $((0x11))) g='◄' ;;
    $((0xC4))) g='─' ;; $((0xD9))) g='┘' ;;
    *)
      if (($1 >= 0x20 && $1 < 0x7F)); then printf -v g '%b' "\\x$(printf '%02X' "$1")"
      else echo "no glyph for code $1" >&2; exit 1; fi ;;
  esac
}
echo "=== menu"
for ((r = 0; r < 25; ++r)); do
  line=""
  for ((c = 0; c < 80; ++c)); do glyph $((ch[r * 80 + c])); line+=$g; done
  printf '%s\n' "$line"
done
echo "--- attributes"
for ((r = 0; r < 25; ++r)); do
  line=""
  for ((c = 0; c < 80; ++c)); do printf -v line '%s%02X' "$line" $((at[r * 80 + c])); done
  printf '%s\n' "$line"
done
