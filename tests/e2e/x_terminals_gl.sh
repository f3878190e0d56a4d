# kslapp in real terminals under Xvfb at their defaults, checked from screenshots (see
# x_terminals.py): kitty and alacritty (drawn with OpenGL) and sakura, a VTE terminal.
exec python3 "$(dirname "$0")/x_terminals.py" "$1" kitty alacritty sakura
