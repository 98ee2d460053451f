-- Neovim as the language server's client (run by neovim_test.py): opens the
-- script, starts parvelc --lsp with Neovim's own client and attaches it,
-- then writes what Neovim received to PARVEL_RESULT as JSON: the
-- diagnostics of the script as opened, a completion and a hover asked
-- through Neovim's requests, and the diagnostics after the mistake is
-- mended in the buffer.
local result = {}
local function finish()
  local file = io.open(os.getenv("PARVEL_RESULT"), "w")
  file:write(vim.fn.json_encode(result))
  file:close()
  vim.cmd("qall!")
end

local ok, problem = pcall(function()
  vim.cmd("edit " .. vim.fn.fnameescape(os.getenv("PARVEL_SCRIPT")))
  local buf = vim.api.nvim_get_current_buf()
  local client_id = vim.lsp.start_client({
    name = "parvelc",
    cmd = { os.getenv("PARVELC"), "--lsp" },
    root_dir = vim.fn.fnamemodify(os.getenv("PARVEL_SCRIPT"), ":h"),
  })
  result.attached = vim.lsp.buf_attach_client(buf, client_id)

  vim.wait(10000, function() return #vim.diagnostic.get(buf) > 0 end, 20)
  result.diagnostics = {}
  for _, d in ipairs(vim.diagnostic.get(buf)) do
    table.insert(result.diagnostics, {
      line = d.lnum, col = d.col, end_col = d.end_col, severity = d.severity, message = d.message,
    })
  end

  local uri = vim.uri_from_bufnr(buf)
  local function ask(method, line, character)
    local replies = vim.lsp.buf_request_sync(buf, method, {
      textDocument = { uri = uri }, position = { line = line, character = character },
    }, 10000)
    return replies and replies[client_id] and replies[client_id].result
  end
  -- After "Goto, " on line 4, and on the word WinWait.
  local completion = ask("textDocument/completion", 3, 6)
  result.completion = {}
  for _, item in ipairs((completion and completion.items) or {}) do
    table.insert(result.completion, item.label)
  end
  local hover = ask("textDocument/hover", 1, 3)
  result.hover = hover and hover.contents and hover.contents.value or ""

  -- Mend the mistake as a user would type it: Neovim sends the change.
  vim.api.nvim_buf_set_text(buf, 2, 1, 2, 3, { "en" })
  vim.wait(10000, function() return #vim.diagnostic.get(buf) == 0 end, 20)
  result.after_change = #vim.diagnostic.get(buf)
  result.mended_line = vim.api.nvim_buf_get_lines(buf, 2, 3, false)[1]
end)
result.ok = ok
result.problem = problem and tostring(problem) or nil
finish()
