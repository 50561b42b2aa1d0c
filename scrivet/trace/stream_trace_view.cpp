/*
 * Writes each trace line and a newline to the stream, flushing after every line.
 */
#include "scrivet/trace/stream_trace_view.h"

namespace scrivet {

void TStreamTraceView::AppendLine(const std::string& line) { FOut << line << '\n' << std::flush; }

}  // namespace scrivet
