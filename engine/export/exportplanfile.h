#pragma once
// An export planned ahead of its run, so that several machines can each write a part
// of it and together give the files one machine gives. The plan settles every photo's
// output name in the run's order (existing files, keep-both, a photo that cannot be
// read leaving its name to the next); a part writes only the names the plan gave.
//
// The plan file is UTF-8-agnostic text, one record a line, fields separated by tabs.
// Paths are written as bytes with backslash escapes for "\\", tab ("\t"), line feed
// ("\n"), carriage return ("\r") and every other control byte ("\xHH"), so any path
// survives. The first line names the format and its version:
//
//   brisca export plan	1
//   out	FOLDER                         (absolute)
//   format	.jpg
//   size	no-change | pixels W H | percent W H   (fields separated by tabs)
//   keep-both	yes | no
//   sidecars	FOLDER                    (absolute)
//   appeared	overwrite | skip          (an output that appeared since planning)
//   format-params	- | HEX               (the format parameters file's bytes)
//   photos	COUNT
//   write	GROUP	SOURCE	OUTPUT	new | replace	KEY | -
//   skip	GROUP	SOURCE	OUTPUT
//   fail	GROUP	SOURCE	REASON
//   end
//
// One line per photo, in the run's order. KEY is the photo key at planning time ("-"
// when none was taken: no sidecar folder to look in, or a source that an earlier
// photo of the run writes). "replace" marks a write over a file that was in the way
// when the plan was made (asked for, or --overwrite).
//
// The part rule: photo lines are numbered from 0; the line belongs to part
// GROUP mod N. GROUP is the number of the first line that shares a file with it (the
// same output, or an output that is another line's source), so lines that must be
// written in order run in one part, in order; a line that shares no file is its own
// group, and in the common case line L goes to part L mod N.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/export/exportphoto.h"

inline constexpr int kExportPlanVersion = 1;

enum class TPlannedAction { Write, Skip, Fail };

struct TPlannedPhoto {
    TPlannedAction action = TPlannedAction::Skip;
    size_t group = 0;
    std::string source;
    std::string output;     // Write and Skip; "" when the name gives no output
    bool replaces = false;  // Write: over a file that was in the way at planning
    std::string key;        // Write: the photo key at planning, "" when none was taken
    std::string reason;     // Fail: why the photo cannot be read
};

struct TExportPlanFile {
    TExportOptions options;          // outputParams as read from formatParams
    std::string formatParams;        // the format parameters file's bytes, "" when none
    bool overwriteAppeared = false;  // an output that appeared since planning is written over
    std::vector<TPlannedPhoto> photos;
};

// The plan as text, and read back. ReadExportPlan throws EIEException naming the line
// and what is wrong with it, for a plan of another version, a damaged or cut one.
std::string FormatExportPlan(const TExportPlanFile& plan);
TExportPlanFile ParseExportPlan(const std::string& text);

// Written so that a reader never finds it half-written; read with the file's name in
// every message.
void SaveExportPlan(const std::string& path, const TExportPlanFile& plan);
TExportPlanFile LoadExportPlan(const std::string& path);

// Whether the photo belongs to part `part` (0 to parts - 1) of `parts`.
inline bool InExportPart(const TPlannedPhoto& photo, size_t part, size_t parts) { return photo.group % parts == part; }

// What a part does with a planned photo that it writes.
TExportPlan ExportPlanOf(const TExportPlanFile& plan, const TPlannedPhoto& photo);
