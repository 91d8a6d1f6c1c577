"""Checks that a Salsa CI file (debian/salsa-ci.yml) is YAML that includes
Salsa CI's recipe, as the pipeline's README asks, sets its variables to plain
text, as GitLab takes them, and switches on the jobs that the package needs
but the pipeline runs only when asked, and not the obsolete build twice.

    python3 salsa_ci.py FILE
    python3 salsa_ci.py --refuses FILE

The second form checks the check: FILE, with each of those demands broken
in turn, must be refused.
"""
import copy
import sys

PIPELINE = "https://salsa.debian.org/salsa-ci-team/pipeline/raw/master/"
RECIPE = PIPELINE + "recipes/debian.yml"
# What the recipe includes itself.
RECIPE_PARTS = [PIPELINE + "salsa-ci.yml", PIPELINE + "pipeline-jobs.yml"]
# How the pipeline reads a switch: these values are "yes", any other "no".
YES = ("1", "yes", "true")
# The jobs that must run, each by the name of its SALSA_CI_DISABLE_ and
# SALSA_CI_ENABLE_ variables: on unstable's i386, the autopkgtest; the check
# that debian/rules clean leaves the tree as it was; the build with the
# profiles of BUILD_PROFILES; and licenserecon.
JOBS_ON = ["AUTOPKGTEST_I386", "VALIDATE_PACKAGE_CLEAN_UP", "BUILD_PACKAGE_PROFILES", "LICENSERECON"]
# The build twice, which the clean-up check replaces.
JOBS_OFF = ["BUILD_PACKAGE_TWICE"]
# The build profiles that the profiles job must build with.
PROFILES = ["nocheck"]


def runs(variables, job):
    """Whether the pipeline runs JOB, an opt-in job, with VARIABLES."""
    if variables.get("SALSA_CI_ENABLE_" + job) in YES:
        return True
    disable = variables.get("SALSA_CI_DISABLE_" + job)
    return disable is not None and disable not in YES


def problems(config):
    """What in CONFIG, the file's YAML, the pipeline would not run as asked."""
    if not isinstance(config, dict):
        return ["it is not a mapping of GitLab's keys"]
    found = []
    included = config.get("include")
    if isinstance(included, str):
        included = [included]
    if not isinstance(included, list) or RECIPE not in included or set(included) & set(RECIPE_PARTS):
        found.append(f"it includes {included!r}, not the recipe {RECIPE!r} alone of the pipeline's files")
    variables = config.get("variables", {})
    if not isinstance(variables, dict):
        return found + [f"its variables are {variables!r}, not a mapping"]
    not_text = {name: value for name, value in variables.items() if not isinstance(value, str)}
    if not_text:
        found.append(f"it sets variables to what is not text: {not_text!r}")
    found += [f"it does not switch on the job {job}" for job in JOBS_ON if not runs(variables, job)]
    found += [f"it switches on the obsolete job {job}" for job in JOBS_OFF if runs(variables, job)]
    profiles = str(variables.get("BUILD_PROFILES", "")).split(",")
    found += [f"BUILD_PROFILES lacks {profile}" for profile in PROFILES if profile not in profiles]
    return found


def broken(config):
    """CONFIG with each of the demands of problems() broken, one at a time,
    each named."""
    def mutant(include=None, unset=(), **variables):
        result = copy.deepcopy(config)
        if include is not None:
            result["include"] = include
        result_variables = result.setdefault("variables", {})
        for name in unset:
            result_variables.pop(name, None)
        result_variables.update(variables)
        return result

    def switches(job):
        return ["SALSA_CI_DISABLE_" + job, "SALSA_CI_ENABLE_" + job]

    yield "the recipe's parts included", mutant(include=RECIPE_PARTS)
    yield "the recipe and its parts included", mutant(include=[RECIPE] + RECIPE_PARTS)
    yield "a number for text", mutant(SALSA_CI_DISABLE_LINTIAN=0)
    for job in JOBS_ON:
        disable, enable = switches(job)
        yield f"{job} left unset", mutant(unset=switches(job))
        yield f"{job} disabled", mutant(**{disable: "yes", enable: "0"})
    for job in JOBS_OFF:
        disable, enable = switches(job)
        yield f"{job} enabled", mutant(**{enable: "true"})
        yield f"{job} not disabled", mutant(**{disable: "0"})
    yield "other profiles", mutant(BUILD_PROFILES="nodoc,nocheck-x")


def main(arguments):
    refuses = arguments[:1] == ["--refuses"]
    path = arguments[-1]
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
    found = problems(config)
    if found:
        return f"{path}: " + "; ".join(found)
    if not refuses:
        print(f"{path} includes Salsa CI's recipe and switches on {', '.join(JOBS_ON)}")
        return 0
    passed = []
    for what, mutant in broken(config):
        found = problems(mutant)
        if not found:
            passed.append(what)
        print(f"{path} with {what}: {'; '.join(found) or 'PASSED'}")
    return f"the check passes {path} with {', '.join(passed)}" if passed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
