-- Usage: kfhost scan.lua [FOLDER [SOURCE]]
--
-- Scans the stack in the feeder into FOLDER, as page-001.ppm with the preview page-001.jpg and so
-- on. Pages that lie there already stay. SOURCE is "Flat", "ADF", "Duplex (ShortEdge)" or
-- "Duplex (LongEdge)"; without it, the last of these that the scanner has. A scanner that wants a
-- login gets the environment variables KF_USER and KF_PASSWORD.

local folder, source = arg[1] or ".", arg[2]
local DPI = 200
local CANCELLED = 1 -- what a transfer answers in place of 0 or -1

local dsm = kf.OpenDSM()
local opened = false
local saved = 0
local lastStatus

-- The plug-in reports the outcome of every call here, and the progress of the awaited page. What it
-- writes to standard error, such as "##err_kf_document_jam##", names the cause of a failure.
function CallBack(text)
  local percent = text:match("^GetNextImage:%%(%d+)$")
  if percent then
    io.write(("Page %d: %3d %%\r"):format(saved + 1, percent)):flush()
  else
    lastStatus = text
  end
end

local function stop(exitStatus, message)
  -- Without a scanner, CloseDSM might wait a minute for a connection that Ctrl-C has given up on.
  if opened then
    dsm:CloseDSM() -- ends a running job and frees the scanner for others
    -- The previews of growing pages are for hosts that show them meanwhile.
    for percent = 0, 100 do os.remove(("%s/prev_%d.jpg"):format(folder, percent)) end
  end
  print(message)
  if saved > 0 then
    print(("Saved %d page%s with previews in %s"):format(saved, saved > 1 and "s" or "", folder))
  end
  os.exit(exitStatus, true)
end

local function fail(message)
  stop(1, message)
end

-- For the calls that answer false both when they fail and when Ctrl-C ends them.
local function check(done, message)
  if done then return end
  if lastStatus:find(":FALSE") then stop(130, "Cancelled.") end
  fail(message)
end

local function exists(path)
  local file = io.open(path)
  return file and file:close()
end

-- Better to know before any paper has moved.
local function checkFolder()
  local probe = folder .. "/prev_100.jpg"
  local file = io.open(probe, "w")
  if not file then fail("Cannot write into the folder " .. folder .. ". Does it exist?") end
  file:close()
  os.remove(probe)
end

-- As "Office scanner (Kelvane)", with what the record names; empty when it names neither.
local function describe(name, maker)
  if name == "" or maker == "" then return name .. maker end
  return ("%s (%s)"):format(name, maker)
end

local function openScanner()
  local scanner = dsm:GetSources()[1]
  if not scanner then fail("No scanner is recorded. The README says how to record one.") end
  local id, name, maker = table.unpack(scanner)
  local description = describe(name, maker)
  if description ~= "" then print("Scanner: " .. description) end
  check(dsm:OpenSource(id),
        "Cannot open the scanner. Is it switched on and free, and is its address right?")
  opened = true
end

local function chooseSource()
  local offered = dsm:GetPaperSources() or {}
  source = source or offered[#offered]
  for _, name in ipairs(offered) do
    if name == source then return dsm:SetPaperSource(name) end
  end
  fail("The scanner has no such paper source. It has: " .. table.concat(offered, ", "))
end

local function startJob()
  chooseSource()
  dsm:SetColorMode("TWPT_RGB")
  dsm:SetResolution(DPI)
  if source ~= "Flat" and not dsm:IsPaperInADF() then fail("The feeder is empty.") end

  local refusal = "The scanner did not start; the error above says why."
  if dsm:IsAuthSupported() then
    dsm:SetLoginPassword("ACCOUNTING", "USER", os.getenv("KF_USER") or "",
                         os.getenv("KF_PASSWORD") or "")
    refusal = refusal .. " It wants a login: are KF_USER and KF_PASSWORD right?"
  end
  print(("Scanning from %s, in colour at %d dpi. Ctrl-C stops."):format(source, DPI))
  dsm:InitTransfer()
  check(dsm:StartGetAllImages(folder), refusal)
end

local lastNumber = 0

local function save(page)
  local name
  repeat
    lastNumber = lastNumber + 1
    name = ("%s/page-%03d"):format(folder, lastNumber)
  until not exists(name .. ".ppm")
  local done, problem = pcall(page.save, page, name .. ".ppm")
  if not done then fail("The scan was stopped: " .. problem) end
  saved = saved + 1
  os.rename(folder .. "/prev_100.jpg", name .. ".jpg")
  print(("Page %d: %d x %d pixels, %s.ppm"):format(saved, page:width(), page:height(), name))
end

checkFolder()
openScanner()
startJob()
while true do
  local page, result = dsm:GetNextImage()
  if page then
    save(page)
    page = nil
    collectgarbage() -- Lua does not know how large a page is
  elseif result == 0 then
    stop(0, "The stack is done.")
  elseif result == CANCELLED then
    stop(130, ("Cancelled at page %d."):format(saved + 1))
  else
    local message = ("The scan broke off at page %d; the error above says why."):format(saved + 1)
    if saved == 0 then
      -- A scanner that encrypts with another vector sends no page that decodes, and under AES-256
      -- nothing decrypts at all.
      message = message .. "\nWith ##err_kf_unknown_error## from a scanner that encrypts, or"
                .. " ##err_kf_security_error## under AES-256, check KF_CRYPTO_IV (see the README)."
    end
    fail(message)
  end
end
