#!/usr/bin/env bash
# Runs the package's pytest suite with the given interpreter; the remaining
# arguments go to pytest. A run that collects no tests (pytest's status 5)
# fails: it would otherwise report nothing checked as a pass or an odd code.
# usage: run-pytest.sh PYTHON [pytest arguments...]
python=$1
shift
export PYTHONDONTWRITEBYTECODE=1
"$python" -m pytest -p no:cacheprovider "$@"
status=$?
if [ "$status" -eq 5 ]; then
  echo "run-pytest.sh: pytest collected no tests" >&2
  exit 1
fi
exit "$status"
