"""Checks that a Salsa CI file (debian/salsa-ci.yml) is YAML that includes
Salsa CI's recipe, as the pipeline's README asks, sets its variables to plain
text, as GitLab takes them, and states only what differs from the pipeline's
defaults: it switches on, each by the switch that the README gives it, the
jobs and settings that the package needs but the pipeline leaves off unless
asked, and sets no other switch of a job, such as one that restates that a
default job runs, or the obsolete build twice.

    python3 salsa_ci.py FILE
    python3 salsa_ci.py --refuses FILE

The second form checks the check: FILE, with each of those demands broken
in turn, must be refused. It exits with status 0 when the file passes, and
otherwise says why; its GoogleTest cases (salsa_ci_test.cpp) judge it.
"""
import copy
import sys

PIPELINE = "https://salsa.debian.org/salsa-ci-team/pipeline/raw/master/"
RECIPE = PIPELINE + "recipes/debian.yml"
# What the recipe includes itself.
RECIPE_PARTS = [PIPELINE + "salsa-ci.yml", PIPELINE + "pipeline-jobs.yml"]
# How the pipeline reads a switch: these values are "yes", any other "no".
YES = ("1", "yes", "true")
# What the package switches on that the pipeline leaves off, each by the
# variable that the README documents and whether the variable must say yes
# (an ENABLE or a setting) or no (a DISABLE): on i386, the autopkgtest; the
# check that debian/rules clean leaves the tree as it was; the build with
# the profiles of BUILD_PROFILES; the cross build for arm64; licenserecon;
# wrap-and-sort; lintian's failure on a warning; and reprotest's diffoscope.
SWITCHED_ON = {
    "SALSA_CI_DISABLE_AUTOPKGTEST_I386": False,
    "SALSA_CI_DISABLE_VALIDATE_PACKAGE_CLEAN_UP": False,
    "SALSA_CI_ENABLE_BUILD_PACKAGE_PROFILES": True,
    "SALSA_CI_DISABLE_CROSSBUILD_ARM64": False,
    "SALSA_CI_DISABLE_LICENSERECON": False,
    "SALSA_CI_DISABLE_WRAP_AND_SORT": False,
    "SALSA_CI_LINTIAN_FAIL_WARNING": True,
    "SALSA_CI_REPROTEST_ENABLE_DIFFOSCOPE": True,
}
# The build profiles that the profiles job must build with.
PROFILES = ["nocheck"]


def switches(name):
    """Whether the variable NAME switches a job of the pipeline."""
    return name.startswith(("SALSA_CI_DISABLE_", "SALSA_CI_ENABLE_"))


def problems(config):
    """What in CONFIG, the file's YAML, the pipeline would not run as asked,
    or is not the README's way to ask it."""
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
    for name, yes in SWITCHED_ON.items():
        value = variables.get(name)
        if value is None:
            found.append(f"it does not set {name}")
        elif (str(value).lower() in YES) != yes:
            found.append(f"its {name} is {value!r}, which does not switch it on")
    others = sorted(name for name in variables if switches(name) and name not in SWITCHED_ON)
    found += [f"it sets {name}, which is not the README's switch of a job that the package switches on "
              "(the pipeline's default jobs run unasked)" for name in others]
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

    yield "the recipe's parts included", mutant(include=RECIPE_PARTS)
    yield "the recipe and its parts included", mutant(include=[RECIPE] + RECIPE_PARTS)
    yield "a number for text", mutant(SALSA_CI_DISABLE_LICENSERECON=0)
    for name, yes in SWITCHED_ON.items():
        yield f"{name} left unset", mutant(unset=[name])
        yield f"{name} saying it off", mutant(**{name: "0" if yes else "yes"})
    # A job that runs by default, said again or switched off; the switch
    # that the README does not give wrap-and-sort, beside or instead of its
    # own; the obsolete build twice.
    yield "a default job's switch restated", mutant(SALSA_CI_DISABLE_LINTIAN="0")
    yield "a default job switched off", mutant(SALSA_CI_DISABLE_BUILD_PACKAGE_I386="1")
    yield "wrap-and-sort enabled too", mutant(SALSA_CI_ENABLE_WRAP_AND_SORT="1")
    yield "wrap-and-sort enabled instead", mutant(unset=["SALSA_CI_DISABLE_WRAP_AND_SORT"],
                                                  SALSA_CI_ENABLE_WRAP_AND_SORT="1")
    yield "the build twice", mutant(SALSA_CI_DISABLE_BUILD_PACKAGE_TWICE="0")
    yield "other profiles", mutant(BUILD_PROFILES="nodoc,nocheck-x")


def main(arguments):
    refuses = arguments[:1] == ["--refuses"]
    path = arguments[-1]
    # The case that runs this skips, naming the package, where the module
    # is missing.
    import yaml
    with open(path, encoding="utf-8") as file:
        try:
            config = yaml.safe_load(file)
        except yaml.YAMLError as error:
            return f"{path} is not YAML: {error}"
    found = problems(config)
    if found:
        return f"{path}: " + "; ".join(found)
    if not refuses:
        print(f"{path} includes Salsa CI's recipe and switches on {', '.join(SWITCHED_ON)}, and nothing else")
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
