#!/bin/sh
# A waybar module for Vantiro Viewer: today's page views of all sites and their change, the
# state and the report's time in the tooltip, the state as the CSS class. While the program
# does not run it prints nothing, and waybar hides the module. Needs jq.
vantiro-viewer --status --json 2>/dev/null | jq -c '.report.changes.pageViews as $change | {
    text: (if .report then "\(.report.totals.pageViews) views"
             + (if $change == null then "" elif $change > 0 then " (+\($change))"
                else " (\($change))" end)
           else "Vantiro" end),
    tooltip: "Vantiro: \(.state)\(if .report then ", report of \(.report.time)" else "" end)",
    class: .state }'
