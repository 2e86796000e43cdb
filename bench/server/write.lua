-- wrk script for small writes to quorin-server: each wrk thread cycles over 1,000 small script
-- records of its own in the bench account's library, as the app saving a script's fields.
-- Arguments after "--": TOKEN UID put|patch. PUT sets {"type":"Bench","clicks":N} at
-- /scripts/UID/smallData/Bench/t<thread>k<N mod 1000>; PATCH sets the same two leaves as a
-- multi-path update of that record's category.
local threads = 0
function setup(thread)
  threads = threads + 1
  thread:set("id", threads)
end

local n = 0
local headers, base, kind

function init(args)
  headers = { ["Authorization"] = "Bearer " .. args[1], ["Content-Type"] = "application/json" }
  base = "/scripts/" .. args[2] .. "/smallData/Bench"
  kind = args[3]
end

function request()
  n = n + 1
  local key = "t" .. id .. "k" .. (n % 1000)
  if kind == "patch" then
    return wrk.format("PATCH", base .. ".json", headers,
      '{"' .. key .. '/type":"Bench","' .. key .. '/clicks":' .. n .. '}')
  end
  return wrk.format("PUT", base .. "/" .. key .. ".json", headers, '{"type":"Bench","clicks":' .. n .. '}')
end
