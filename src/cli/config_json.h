#pragma once
// The configuration as JSON: what --export prints and --import takes.
//
//   {"bbs": {"name", "type", "data", "version", "sysop"},
//    "nodes": [{"path", "baud", "lock", "comport"}, ...],      one per node
//    "comports": [{"irq", "base"}, ...],                          four
//    "batch_directory": "C:\\TARNVIK",
//    "protocols": [{"type", "menu_letter", "batch_name"}, ...],   nine
//    "cdroms": [{"drive_letter", "name", "type_file_path", "volume",
//                "view_level", "download_level", "type"}, ...],   up to 50
//    "doors": {"Door name": {"KEY=": "value", ...}, ...}}         saved doors
//
// Every value is a text, as in TARNVIK.INI (code page 437 there, UTF-8 here).
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tarn {

struct ConfigDocument;

// config.cfg as read (LoadBatchConfig).
nlohmann::ordered_json ExportConfig(ConfigDocument& config);

// Parses and checks `text` and puts it into config.cfg. Members left out keep
// their values; a table given replaces the table. False with *error naming
// the place ("nodes[3].comport: 7 is not 1-4"); config.cfg is then unchanged.
bool ImportConfig(ConfigDocument& config, std::string_view text, std::string* error);

}  // namespace tarn
