"""Checks that a Salsa CI file (debian/salsa-ci.yml) is YAML that includes
Salsa CI's standard pipeline, the recipe and its jobs in that order, and
sets its variables to plain text, as GitLab takes them.

    python3 salsa_ci.py FILE
"""
import sys

PIPELINE = "https://salsa.debian.org/salsa-ci-team/pipeline/raw/master/"
RECIPE = [PIPELINE + "salsa-ci.yml", PIPELINE + "pipeline-jobs.yml"]


def main(path):
    try:
        import yaml
    except ImportError:
        print("SKIPPED: Python's yaml module is missing (Debian: python3-yaml)")
        return 0
    with open(path, encoding="utf-8") as file:
        try:
            config = yaml.safe_load(file)
        except yaml.YAMLError as error:
            return f"{path} is not YAML: {error}"
    if not isinstance(config, dict):
        return f"{path} is not a mapping of GitLab's keys"
    included = config.get("include")
    if isinstance(included, str):
        included = [included]
    if not isinstance(included, list) or [i for i in included if i in RECIPE] != RECIPE:
        return f"{path} includes {included!r}, not the pipeline's {RECIPE!r} in that order"
    variables = config.get("variables", {})
    if not isinstance(variables, dict):
        return f"{path}'s variables are {variables!r}, not a mapping"
    not_text = {name: value for name, value in variables.items() if not isinstance(value, str)}
    if not_text:
        return f"{path} sets variables to what is not text: {not_text!r}"
    print(f"{path} includes Salsa CI's pipeline and sets {len(variables)} of its variables")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
