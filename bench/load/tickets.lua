-- Shared by the wrk scripts: each wrk thread reads the ticket file that load-server wrote
-- (ticket, PlayFabId and country name per line, tab-separated) and picks a random player for
-- every request, so the load spreads over the sample; done() prints one line run.sh parses.
local tickets = {}

local M = {}

function M.load(path)
  for line in io.lines(path) do
    local ticket, id, country = line:match("^([^\t]+)\t([^\t]+)\t(.+)$")
    if ticket then
      tickets[#tickets + 1] = {ticket = ticket, id = id, country = country}
    end
  end
  if #tickets == 0 then
    error("no tickets in " .. path)
  end
  math.randomseed(os.time() + tonumber(tostring({}):match("0x(%x+)") or "0", 16) % 100000)
end

function M.pick()
  return tickets[math.random(#tickets)]
end

-- Counts answers whose envelope is not a success, which wrk's status check cannot see.
local bad = 0
function M.check(status, body)
  if status ~= 200 or not body:find('"code":200', 1, true) then
    bad = bad + 1
  end
end

function M.bad()
  return bad
end

-- Threads and their counters, so done() can add up what response() counted on each thread.
local threads = {}
function M.setup(thread)
  threads[#threads + 1] = thread
end

function M.done(name, summary, latency)
  local bad_total = 0
  for _, thread in ipairs(threads) do
    bad_total = bad_total + (thread:get("bad_count") or 0)
  end
  local seconds = summary.duration / 1e6
  io.write(string.format(
    "RESULT %s requests=%d rps=%.0f p50_us=%d p99_us=%d socket_errors=%d non2xx=%d not_ok=%d\n",
    name, summary.requests, summary.requests / seconds, latency:percentile(50), latency:percentile(99),
    summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout,
    summary.errors.status, bad_total))
end

return M
