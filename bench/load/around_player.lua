-- wrk: GetLeaderboardAroundPlayer as the game asks it (own PlayFabId, "HighScore", 10 entries,
-- display names, locations and statistics in the profiles), a random sampled player each time.
-- wrk -s around_player.lua URL -- TICKET_FILE
package.path = (debug.getinfo(1, "S").source:match("^@(.*/)") or "./") .. "?.lua;" .. package.path
local tickets = require("tickets")

function setup(thread)
  tickets.setup(thread)
end

function init(args)
  tickets.load(args[1])
end

function request()
  local t = tickets.pick()
  local body = '{"PlayFabId":"' .. t.id .. '","StatisticName":"HighScore","MaxResultsCount":10,'
    .. '"ProfileConstraints":{"ShowDisplayName":true,"ShowLocations":true,"ShowStatistics":true}}'
  return wrk.format("POST", "/Client/GetLeaderboardAroundPlayer", {
    ["Content-Type"] = "application/json; charset=utf-8",
    ["X-Authorization"] = t.ticket,
  }, body)
end

function response(status, headers, body)
  tickets.check(status, body)
  bad_count = tickets.bad()
end

function done(summary, latency, requests)
  tickets.done("around_player", summary, latency)
end
