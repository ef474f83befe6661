-- Usage: kfhost remote.lua FOLDER
--
-- Lets a test take the place of a script. Each line of the input is an expression or a statement.
-- It is answered with the texts that CallBack gets, the pages that it gives, which are saved in
-- FOLDER, its results, and "done" with the line's number.

local folder = ...
local pageCount = 0
local cancelText, cancelCountdown

local function say(...)
  io.write(table.concat({...}, " ") .. "\n"):flush()
end

-- Signals the cancel event when CallBack gets this text for the nth time.
function cancelAt(text, n)
  cancelText, cancelCountdown = text, n
end

function CallBack(text)
  say("callback", text)
  if text == cancelText then
    cancelCountdown = cancelCountdown - 1
    if cancelCountdown == 0 then host.cancel() end
  end
end

local describe

local function describeAll(values)
  local texts = {}
  for i = 1, values.n or #values do texts[i] = describe(values[i]) end
  return table.concat(texts, ", ")
end

function describe(value)
  if type(value) == "table" then return "{" .. describeAll(value) .. "}" end
  if getmetatable(value) ~= debug.getregistry().LBitmap then return tostring(value) end
  pageCount = pageCount + 1
  local name = "page-" .. pageCount
  value:save(folder .. "/" .. name)
  say("page", value:resolution(), name)
  return "page"
end

local lineNumber = 0
for line in io.lines() do
  lineNumber = lineNumber + 1
  local chunk = load("return " .. line) or assert(load(line))
  say("results", describeAll(table.pack(chunk())))
  collectgarbage()
  say("done", lineNumber .. ".")
end
