-- wrk script for small writes to quorin-server: each wrk thread cycles over 1,000 keys of its
-- own under the bench account, as an app saving a field. Arguments after "--":
-- TOKEN UID put|patch. PUT sets {"name":"Bench","n":N} at .../t<thread>k<N mod 1000>;
-- PATCH sets the same two leaves as a multi-path update of that key.
local threads = 0
function setup(thread)
  threads = threads + 1
  thread:set("id", threads)
end

local n = 0
local headers, base, kind

function init(args)
  headers = { ["Authorization"] = "Bearer " .. args[1], ["Content-Type"] = "application/json" }
  base = "/users/" .. args[2] .. "/bench"
  kind = args[3]
end

function request()
  n = n + 1
  local key = "t" .. id .. "k" .. (n % 1000)
  if kind == "patch" then
    return wrk.format("PATCH", base .. ".json", headers,
      '{"' .. key .. '/name":"Bench","' .. key .. '/n":' .. n .. '}')
  end
  return wrk.format("PUT", base .. "/" .. key .. ".json", headers, '{"name":"Bench","n":' .. n .. '}')
end
