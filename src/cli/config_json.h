#pragma once
// The configuration as JSON: what --export prints and --import takes.
//
//   {"bbs": {"name", "type", "data", "version", "sysop"},
//    "nodes": [{"path", "baud", "lock", "comport"}, ...],      one per node
//    "comports": [{"irq", "base"}, ...],                          four
//    "batch_directory": "C:\\TARNVIK",
//    "protocols": [{"type", "menu_letter", "batch_name"}, ...],   nine
//    "cdroms": [{"drive_letter", "name", "type_file_path", "volume",
//                "view_level", "download_level", "type"}, ...],   the whole ones
//    "doors": {"Door name": {"KEY=": "value", ...}, ...},        saved doors
//    "unlisted_doors": [{"header": "[Old door]", "lines": [...]}, ...]}
//
// Every value is a text, as in TARNVIK.INI (code page 437 there, UTF-8 here).
// "unlisted_doors" carries the sections of doors TARNVIK.DAT does not list,
// which every save keeps, line by line.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "config/config_lines.h"

namespace tarn {

struct ConfigDocument;

// config.cfg as read (LoadBatchConfig) from `lines`.
nlohmann::ordered_json ExportConfig(ConfigDocument& config, const ConfigLines& lines);

// Parses and checks `text` and puts it into config.cfg, each value stored
// the way its screen stores it. Members left out keep their values; a table
// given replaces the table, its records merged member by member over the
// ones in its place. `file`: the lines of TARNVIK.INI (empty when there is
// none), where a door without a saved section finds its current values.
// False with *error naming the place ("nodes[3].comport: 7 is not 1-4");
// config.cfg is then unchanged. Throws nothing for any input.
bool ImportConfig(ConfigDocument& config, std::string_view text, std::string* error, const ConfigLines& file = {});

}  // namespace tarn
