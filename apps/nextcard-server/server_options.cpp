/*
 * Turns the command line, the environment and an optional JSON file into one ServerOptions, or
 * into a help request or a one-line error. The table kOptions drives it: the flag parser, the file
 * reader, the environment loop and the usage text work from the same rows. parse_server_options
 * reads the flags first, because they may name the settings file, yet applies them last, so that a
 * later write wins over the file and the environment. Values travel as plain text until a row's
 * setter checks and stores them, and the first error ends the parse.
 */
#include "server_options.hpp"

#include <arpa/inet.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>
#include <variant>

namespace nextcard_server {
namespace {

using Setter = std::optional<std::string> (*)(ServerOptions& options, const std::string& value);

// A row of kOptions. Rows are passed around by address, and their string_views point at literals,
// so both stay valid while the program runs.
struct Option {
  std::string_view name;  // the flag without "--" and the settings file's key
  std::string_view environment;
  std::string_view value;
  // Help text only: it is never applied. A setting that no source gives keeps the value
  // ServerOptions starts with, so a changed default has to be changed here too.
  std::string_view fallback;
  std::string_view meaning;
  bool path;     // relative paths in the settings file are taken from the file's folder
  bool numeric;  // the settings file may give it as a JSON integer
  // Returns nothing on success, else the fault without the setting's name; the caller puts the
  // flag, variable or file key in front.
  Setter set;
};

// inet_pton takes only the full dotted form, so a host name or a short form such as "127.1" is
// refused.
bool is_ipv4(const std::string& text) {
  in_addr out{};
  return inet_pton(AF_INET, text.c_str(), &out) == 1;
}

bool is_ipv6(const std::string& text) {
  in6_addr out{};
  return inet_pton(AF_INET6, text.c_str(), &out) == 1;
}

// Accepts the text only when all of it is a decimal number from low to high. from_chars skips no
// spaces, takes no sign for an unsigned type and reports overflow, and the end check refuses
// trailing text. With 0 to 65535, "80" gives 80, while "", "+80", "80x" and "70000" give nothing.
std::optional<unsigned long> whole_number(std::string_view text, unsigned long low, unsigned long high) {
  unsigned long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low ||
      value > high) {
    return std::nullopt;
  }
  return value;
}

std::string in_quotes(const std::string& text) { return "\"" + text + "\""; }

std::optional<std::string> set_listen(ServerOptions& options, const std::string& value) {
  const std::string expected = "must be ADDRESS:PORT (an IPv6 address in brackets), not " + in_quotes(value);
  std::string address;
  std::string port;
  if (!value.empty() && value.front() == '[') {
    std::size_t close = value.find(']');
    // A colon must follow the bracket. In "[::1]:8080" the bracket closes at 4, so the address is
    // the 3 characters from 1 and the port starts at 6. "[::1]:" gets past this line with an empty
    // port, which whole_number then refuses.
    if (close == std::string::npos || close + 1 >= value.size() || value[close + 1] != ':') return expected;
    address = value.substr(1, close - 1);
    port = value.substr(close + 2);
    if (!is_ipv6(address)) return in_quotes(address) + " is no IPv6 address";
  } else {
    std::size_t colon = value.rfind(':');
    if (colon == std::string::npos) return expected;
    address = value.substr(0, colon);
    port = value.substr(colon + 1);
    // A colon left of the last one means an IPv6 address without brackets, where address and port
    // cannot be told apart: "::1:8080" splits into "::1" and "8080" and is refused.
    if (address.find(':') != std::string::npos) return expected;
    if (!is_ipv4(address)) return in_quotes(address) + " is no IPv4 address";
  }
  auto number = whole_number(port, 0, 65535);
  if (!number) return "the port must be a number from 0 to 65535, not " + in_quotes(port);
  // Written only after both halves have passed, so a refused value changes neither.
  options.settings.listen_address = address;
  options.settings.port = static_cast<unsigned short>(*number);
  return std::nullopt;
}

std::optional<std::string> set_data_dir(ServerOptions& options, const std::string& value) {
  // Unlike the other paths, this one may not be emptied: a variable that is set but empty is an
  // error, even if a flag gives a folder.
  if (value.empty()) return std::string("must not be empty");
  options.settings.data_dir = value;
  return std::nullopt;
}

std::optional<std::string> set_title(ServerOptions& options, const std::string& value) {
  // An empty value is accepted and replaces a path from an earlier source.
  options.settings.title_file = value;
  return std::nullopt;
}

std::optional<std::string> set_threads(ServerOptions& options, const std::string& value) {
  auto number = whole_number(value, 0, 1024);
  if (!number) return "must be a number from 0 to 1024, not " + in_quotes(value);
  options.settings.threads = static_cast<unsigned>(*number);
  return std::nullopt;
}

std::optional<std::string> set_geoip(ServerOptions& options, const std::string& value) {
  options.settings.geoip_file = value;
  return std::nullopt;
}

std::optional<std::string> set_default_country(ServerOptions& options, const std::string& value) {
  // Plain character ranges keep the check independent of the locale: "DE" passes, "de" and "DEU"
  // do not. An empty value is stored as it is.
  bool code = value.size() == 2 && value[0] >= 'A' && value[0] <= 'Z' && value[1] >= 'A' && value[1] <= 'Z';
  if (!code && !value.empty()) return "must be two capital letters (\"DE\"), not " + in_quotes(value);
  options.settings.default_country = value;
  return std::nullopt;
}

std::optional<std::string> set_trusted_proxy(ServerOptions& options, const std::string& value) {
  // The bare address is expected, without brackets or port: "::1" passes, "[::1]" does not.
  if (!value.empty() && !is_ipv4(value) && !is_ipv6(value)) {
    return "must be an IP address, not " + in_quotes(value);
  }
  options.settings.trusted_proxy = value;
  return std::nullopt;
}

std::optional<std::string> set_ticket_hours(ServerOptions& options, const std::string& value) {
  if (value.empty()) {
    // Clears hours set by an earlier source, so "--ticket-hours=" undoes NEXTCARD_TICKET_HOURS.
    options.settings.ticket_hours.reset();
    return std::nullopt;
  }
  auto number = whole_number(value, 1, 24 * 365);
  if (!number) return "must be a number of hours from 1 to 8760, not " + in_quotes(value);
  options.settings.ticket_hours = static_cast<int>(*number);
  return std::nullopt;
}

std::optional<std::string> set_durability(ServerOptions& options, const std::string& value) {
  if (value == "full") {
    options.settings.durability = backend::store::Durability::Full;
  } else if (value == "normal") {
    options.settings.durability = backend::store::Durability::Normal;
  } else {
    return "must be full or normal, not " + in_quotes(value);
  }
  return std::nullopt;
}

std::optional<std::string> set_body_limit(ServerOptions& options, const std::string& value) {
  // The message repeats these bounds as finished numbers (64 * 1024 * 1024 is 67108864), so the
  // two must change together.
  auto number = whole_number(value, 1024, 64ul * 1024 * 1024);
  if (!number) return "must be a number of bytes from 1024 to 67108864, not " + in_quotes(value);
  options.settings.body_limit = *number;
  return std::nullopt;
}

std::optional<std::string> set_max_connections(ServerOptions& options, const std::string& value) {
  auto number = whole_number(value, 1, 1'000'000);
  if (!number) return "must be a number from 1 to 1000000, not " + in_quotes(value);
  options.settings.connections.max_connections = *number;
  return std::nullopt;
}

std::optional<std::string> set_max_connections_per_address(ServerOptions& options, const std::string& value) {
  auto number = whole_number(value, 1, 1'000'000);
  if (!number) return "must be a number from 1 to 1000000, not " + in_quotes(value);
  options.settings.connections.max_per_address = *number;
  return std::nullopt;
}

std::optional<std::string> set_log(ServerOptions& options, const std::string& value) {
  options.log_file = value;
  return std::nullopt;
}

// One row per setting of backend::Settings the program can set (the clock is the tests' alone).
const std::array<Option, 13> kOptions{{
    {"listen", "NEXTCARD_LISTEN", "ADDRESS:PORT", "127.0.0.1:0",
     "address and port to serve on; port 0 picks a free one; IPv6 as [::1]:8080", false, false, &set_listen},
    {"data-dir", "NEXTCARD_DATA_DIR", "DIR", "(required)", "folder of the records, made when absent", true,
     false, &set_data_dir},
    {"title", "NEXTCARD_TITLE", "FILE", "(the built-in title)", "title settings file (JSON)", true, false,
     &set_title},
    {"threads", "NEXTCARD_THREADS", "N", "0", "threads serving requests; 0: one per hardware thread", false,
     true, &set_threads},
    {"geoip", "NEXTCARD_GEOIP", "FILE", "(none)",
     "MaxMind country database; without one every login is in the default country", true, false, &set_geoip},
    {"default-country", "NEXTCARD_DEFAULT_COUNTRY", "CC", "(the title's DefaultCountryCode)",
     "country of logins the database does not place", false, false, &set_default_country},
    {"trusted-proxy", "NEXTCARD_TRUSTED_PROXY", "ADDR", "(none)",
     "the one peer whose X-Forwarded-For names the client", false, false, &set_trusted_proxy},
    {"ticket-hours", "NEXTCARD_TICKET_HOURS", "N", "(the title's SessionTicketHours)",
     "hours a session ticket stays valid", false, true, &set_ticket_hours},
    {"durability", "NEXTCARD_DURABILITY", "full|normal", "full",
     "full: a commit survives power loss; normal: it survives a killed process", false, false,
     &set_durability},
    {"body-limit", "NEXTCARD_BODY_LIMIT", "BYTES", "65536", "largest request body accepted", false, true,
     &set_body_limit},
    {"max-connections", "NEXTCARD_MAX_CONNECTIONS", "N", "4096",
     "open connections held at most; one more is closed unanswered", false, true, &set_max_connections},
    {"max-connections-per-address", "NEXTCARD_MAX_CONNECTIONS_PER_ADDRESS", "N", "128",
     "open connections held at most from one peer address (behind a proxy, the proxy's)", false, true,
     &set_max_connections_per_address},
    {"log", "NEXTCARD_LOG", "FILE", "(standard error)", "file the request log is appended to", true, false,
     &set_log},
}};

// Has no row in kOptions, so "config" inside a settings file is an unknown setting and one file
// cannot name another.
constexpr std::string_view kConfigEnvironment = "NEXTCARD_CONFIG";

// Matches the whole name, case included, and returns null for an unknown one.
const Option* find_option(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// A value paired with its row but not yet checked; the setter sees it only when
// parse_server_options applies it.
struct Given {
  const Option* option;
  std::string value;
};

ParsedOptions failure(std::string error) {
  ParsedOptions parsed;
  parsed.kind = ParsedOptions::Kind::Error;
  parsed.error = std::move(error);
  return parsed;
}

// The settings file's values, or an error naming the file.
std::variant<std::vector<Given>, std::string> read_settings_file(const std::filesystem::path& file) {
  const std::string where = "settings file " + file.string();
  std::ifstream in(file, std::ios::binary);
  if (!in) return where + ": cannot be read";
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions turned off, bad JSON comes back as a discarded value, which the next line
  // tests.
  nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, false);
  if (document.is_discarded()) return where + ": is not valid JSON";
  if (!document.is_object()) return where + ": must be a JSON object of settings";
  std::vector<Given> values;
  for (const auto& [key, value] : document.items()) {
    const Option* option = find_option(key);
    if (option == nullptr) return where + ": unknown setting " + in_quotes(key);
    std::string text_value;
    if (value.is_string()) {
      text_value = value.get<std::string>();
    } else if (option->numeric && value.is_number_unsigned()) {
      // Numbers become text again so that the file passes through the same setters and range
      // checks as the flags: 4 becomes "4". Negative numbers and fractions are not unsigned
      // integers and end in the error below.
      text_value = std::to_string(value.get<std::uint64_t>());
    } else {
      return where + ": " + key + ": must be " +
             (option->numeric ? "a whole number or a string" : "a string");
    }
    // In /etc/nextcard/server.json the path "../records" becomes /etc/records. An empty value is
    // left alone, since joining it would turn it into the file's own folder. Paths from flags and
    // variables do not come through here and stay as given.
    if (option->path && !text_value.empty() && std::filesystem::path(text_value).is_relative()) {
      text_value = (file.parent_path() / text_value).lexically_normal().string();
    }
    values.push_back({option, std::move(text_value)});
  }
  return values;
}

struct CommandLine {
  std::vector<Given> flags;  // in the order given, so a later flag beats an earlier one
  // The last --config given; unset when there was none, which lets the environment name the file.
  std::optional<std::string> config;
};

// CLI11 drops the empty value of "--flag=", which some settings take (an empty --ticket-hours
// means the title's), so it is handed on as a value of its own.
std::vector<std::string> with_empty_values_apart(const std::vector<std::string>& args) {
  std::vector<std::string> apart;
  for (const std::string& arg : args) {
    // Splits only when the first "=" is also the last character: "--log=" becomes "--log" and "",
    // while "--log=a=" stays whole. The size test leaves "--=" alone.
    if (arg.size() > 3 && arg.rfind("--", 0) == 0 && arg.back() == '=' && arg.find('=') == arg.size() - 1) {
      apart.push_back(arg.substr(0, arg.size() - 1));
      apart.emplace_back();
    } else {
      apart.push_back(arg);
    }
  }
  return apart;
}

// The flags through CLI11; a help request or a malformed command line ends the parse here.
std::variant<CommandLine, ParsedOptions> read_command_line(const std::vector<std::string>& args) {
  CLI::App app;
  app.set_help_flag("-h,--help");
  // Each use of a flag takes exactly one value, but a flag may be repeated: TakeAll keeps every
  // value, where CLI11 would by default refuse the second use.
  auto add = [&app](std::string_view name) {
    return app.add_option("--" + std::string(name))
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  };
  // Leads from a CLI11 flag back to its row; null marks --config, which has none.
  std::vector<std::pair<const CLI::Option*, const Option*>> known;
  for (const Option& option : kOptions) known.emplace_back(add(option.name), &option);
  known.emplace_back(add("config"), nullptr);

  std::vector<std::string> reversed = with_empty_values_apart(args);
  std::reverse(reversed.begin(), reversed.end());  // CLI11 reads a vector from its end
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    ParsedOptions parsed;
    parsed.kind = ParsedOptions::Kind::Help;
    return parsed;
  } catch (const CLI::ExtrasError&) {
    // Only the first leftover word is reported. "--colour=red" is named as the unknown flag
    // --colour; a word without the two dashes, or "--" alone, is an unexpected argument.
    const std::string extra = app.remaining().front();
    if (extra.rfind("--", 0) != 0 || extra.size() == 2)
      return failure("unexpected argument " + in_quotes(extra));
    return failure("unknown flag " + extra.substr(0, extra.find('=')));
  } catch (const CLI::ParseError& error) {
    const std::string what = error.what();
    // A message that opens with a known flag and a colon is reworded; others pass unchanged. The
    // colon matters: without it, --max-connections would also match a message about
    // --max-connections-per-address.
    for (const auto& [flag, option] : known) {
      if (what.rfind(flag->get_name() + ":", 0) == 0) return failure(flag->get_name() + " needs a value");
    }
    return failure(what);
  }

  // CLI11 takes a bare "--" as the end of the flags; this program has no arguments to follow it.
  if (std::find(args.begin(), args.end(), "--") != args.end()) return failure("unexpected argument \"--\"");

  CommandLine command_line;
  // parse_order names a flag once per use, while results() holds all values of that flag, so this
  // counts the values already taken from each. For "--threads 2 --log a --threads 4" the third
  // entry reads results().at(1), which is "4".
  std::vector<std::size_t> taken(known.size(), 0);
  for (const CLI::Option* flag : app.parse_order()) {
    auto at =
        std::find_if(known.begin(), known.end(), [flag](const auto& entry) { return entry.first == flag; });
    const std::size_t row = static_cast<std::size_t>(at - known.begin());
    const std::string& value = flag->results().at(taken[row]++);
    if (at->second != nullptr) {
      command_line.flags.push_back({at->second, value});
    } else if (value.empty()) {
      return failure("--config needs a file");
    } else {
      command_line.config = value;
    }
  }
  return command_line;
}

}  // namespace

Environment process_environment() {
  // Keeps a variable that is set but empty apart from one that is not set, since the empty text
  // still reaches a setter. The value is copied because getenv returns storage the environment
  // owns.
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

ParsedOptions parse_server_options(const std::vector<std::string>& args, const Environment& environment) {
  auto command_line = read_command_line(args);
  // Help and malformed command lines end here, before the environment or the settings file is
  // looked at.
  if (auto* stop = std::get_if<ParsedOptions>(&command_line)) return std::move(*stop);
  const std::vector<Given>& flags = std::get<CommandLine>(command_line).flags;
  std::optional<std::string> config = std::get<CommandLine>(command_line).config;

  ParsedOptions parsed;
  // On an error the whole result is replaced, so half-filled settings never leave with it; the
  // caller must return `parsed` at once. A bad flag reads: --threads: must be a number from 0 to
  // 1024, not "x".
  auto apply = [&parsed](const Given& given, const std::string& where) -> bool {
    if (auto error = given.option->set(parsed.options, given.value)) {
      parsed = failure(where + ": " + *error);
      return false;
    }
    return true;
  };

  if (!config) config = environment(std::string(kConfigEnvironment));
  // read_command_line has already refused an empty --config, so an empty name here comes from the
  // environment and means no file.
  if (config && !config->empty()) {
    auto file_values = read_settings_file(*config);
    if (auto* error = std::get_if<std::string>(&file_values)) return failure(*error);
    for (const Given& given : std::get<std::vector<Given>>(file_values)) {
      if (!apply(given, "settings file " + *config + ": " + std::string(given.option->name))) return parsed;
    }
  }
  // An empty variable counts as given: an empty NEXTCARD_THREADS is an error, while an empty
  // NEXTCARD_TICKET_HOURS clears the file's hours.
  for (const Option& option : kOptions) {
    std::string name(option.environment);
    if (auto value = environment(name)) {
      if (!apply({&option, *value}, name)) return parsed;
    }
  }
  // Every use is applied in turn, so "--threads x --threads 4" fails on the first although the
  // second would have replaced it.
  for (const Given& given : flags) {
    if (!apply(given, "--" + std::string(given.option->name))) return parsed;
  }
  // Tested only after all three sources, since any one of them may supply the folder.
  if (parsed.options.settings.data_dir.empty()) {
    return failure("no data folder: give --data-dir DIR (or NEXTCARD_DATA_DIR, or data-dir in --config)");
  }
  return parsed;
}

std::string server_usage() {
  std::ostringstream text;
  text << "usage: nextcard-server --data-dir DIR [options]\n"
          "\n"
          "Serves the nextcard backend over HTTP. Once it accepts connections it prints one line,\n"
          "\"listening on ADDRESS:PORT\", on standard output. SIGINT or SIGTERM stops it after the\n"
          "queued writes are committed. The request log goes to standard error unless --log is given.\n"
          "\n"
          "Settings (flag, environment variable, default):\n";
  // A new row shows up here by itself; --config has no row and is written out below.
  for (const Option& option : kOptions) {
    text << "  --" << option.name << " " << option.value << "\n"
         << "      " << option.meaning << "\n"
         << "      env " << option.environment << "; default " << option.fallback << "\n";
  }
  text << "  --config FILE\n"
          "      JSON settings file, an object keyed by the flag names without \"--\"\n"
          "      ({\"listen\": \"0.0.0.0:8080\", \"threads\": 4}); relative paths are taken from its folder\n"
          "      env "
       << kConfigEnvironment
       << "; default (none)\n"
          "  --help\n"
          "      this text\n"
          "\n"
          "Precedence: a flag beats its environment variable, which beats the settings file, which\n"
          "beats the default.\n"
          "\n"
          "Exit status: 0 after a clean stop, 1 when the server cannot start (title file, data folder,\n"
          "GeoIP database, address), 2 for a bad flag, variable or settings file.\n";
  return text.str();
}

}  // namespace nextcard_server
