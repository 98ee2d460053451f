#!/bin/bash
# Takes the README's picture of the language server at work: Neovim in a
# terminal (xterm) under tmux, on a virtual display, editing a script with a
# misspelt command, with the diagnostic parvelc --lsp sent and its quick
# look-up float open; writes docs/images/neovim-diagnostic.png. Needs the
# native build (parvelc, the editors' files), neovim, tmux and xterm.
#   tools/editor-screenshot.sh [OUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=${1:-$root/docs/images/neovim-diagnostic.png}
if [ -z "${PARVEL_E2E_DISPLAY:-}" ]; then
    exec bash tools/with-display.sh --screen 1280x800x24 bash "$root/tools/editor-screenshot.sh" "$out"
fi
export DISPLAY="$PARVEL_E2E_DISPLAY"
work=$(mktemp -d)
session=parvel-shot-$$
trap 'tmux -L "$session" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

cat >"$work/backup.aut" <<'SCRIPT'
; backup.aut: copy the day's report and say so
SetEnv, source, C:\\work\\report.txt
IfNotExist, %source%, Goto, Missing
FileCopy, %source%, D:\\backup\\report.txt, 1
MsgBox, 64, Backup, The report is saved.
Exit

Missing:
MsgBx, 48, Backup, No report today.
SCRIPT

cat >"$work/init.lua" <<LUA
vim.opt.runtimepath:prepend("$root/build/native/editors/vim")
vim.cmd("filetype on")
vim.cmd("syntax on")
vim.opt.number = true
vim.opt.signcolumn = "yes"
vim.opt.termguicolors = false
vim.opt.background = "dark"
vim.opt.laststatus = 2
vim.cmd("autocmd ColorScheme,VimEnter * highlight NormalFloat ctermbg=238 ctermfg=230")
vim.api.nvim_create_autocmd("FileType", {
  pattern = "parvel",
  callback = function(args)
    local id = vim.lsp.start_client({ name = "parvelc", cmd = { "$root/build/native/tools/parvelc", "--lsp" } })
    vim.lsp.buf_attach_client(args.buf, id)
  end,
})
LUA

tmux -L "$session" -f /dev/null new-session -d -s shot -x 92 -y 22 \
    "cd '$work' && XDG_CONFIG_HOME='$work' XDG_DATA_HOME='$work' XDG_STATE_HOME='$work' nvim -n -u init.lua backup.aut"
tmux -L "$session" set -g status-style "bg=colour24,fg=colour255"
tmux -L "$session" set -g status-left-length 30
tmux -L "$session" set -g status-left " tmux: parvelc --lsp in Neovim "
tmux -L "$session" set -g status-right ""
tmux -L "$session" set -g window-status-format ""
tmux -L "$session" set -g window-status-current-format ""
xterm -geometry 92x22+0+0 -fa "DejaVu Sans Mono" -fs 11 -bg "#1c1c1c" -fg "#d0d0d0" \
    -e tmux -L "$session" attach -t shot &
xterm_pid=$!
# Wait (at most 20 s) until the diagnostic has arrived, then open its float.
for _ in $(seq 100); do
    tmux -L "$session" capture-pane -p -t shot | grep -q 'unknown command' && break
    sleep 0.2
done
tmux -L "$session" send-keys -t shot 9G ':lua vim.diagnostic.open_float()' Enter ':echo' Enter
sleep 1.5
import -window root "$work/root.png"
convert "$work/root.png" -trim +repage "$out"
kill "$xterm_pid" 2>/dev/null || true
echo "$out"
