-- wrk: UpdatePlayerStatistics as the game posts a new best total (the total, the three table
-- entries and the country statistic), durable before it is answered. Values rise with every
-- request so that each post really changes the stored maximum and reaches the disk.
-- wrk -s update_statistics.lua URL -- TICKET_FILE [FIRST_VALUE]; give each run against the same
-- server a higher FIRST_VALUE than the last one reached, or its posts change nothing.
package.path = (debug.getinfo(1, "S").source:match("^@(.*/)") or "./") .. "?.lua;" .. package.path
local tickets = require("tickets")

local counter = 0

function setup(thread)
  tickets.setup(thread)
end

function init(args)
  tickets.load(args[1])
  -- Above every seeded total, and a little apart from the other threads' values.
  counter = tonumber(args[2] or "1000000") + math.random(1000)
end

function request()
  local t = tickets.pick()
  counter = counter + 1
  local run = math.floor(counter / 3)
  local body = string.format('{"Statistics":[{"StatisticName":"HighScore","Value":%d},'
    .. '{"StatisticName":"HighScore1","Value":%d},{"StatisticName":"HighScore2","Value":%d},'
    .. '{"StatisticName":"HighScore3","Value":%d},{"StatisticName":"%s","Value":%d}]}',
    counter, run, run, counter - 2 * run, t.country, counter)
  return wrk.format("POST", "/Client/UpdatePlayerStatistics", {
    ["Content-Type"] = "application/json; charset=utf-8",
    ["X-Authorization"] = t.ticket,
  }, body)
end

function response(status, headers, body)
  tickets.check(status, body)
  bad_count = tickets.bad()
end

function done(summary, latency, requests)
  tickets.done("update_statistics", summary, latency)
end
