#!/usr/bin/env bash
# Runs every end-to-end case under the given folder (placeholder until cases exist).
set -u
echo "e2e: no cases yet"
