"""The type stubs name exactly what the package has: stubs are written, not
computed, so these tests are what keeps them in step with the package (and
with the library's lists the package takes its names from)."""
import ast
import inspect
import pathlib
import re
import typing

import pytest

import vantro
from vantro import q16

PACKAGE = pathlib.Path(vantro.__file__).resolve().parent
SOURCE = pathlib.Path(__file__).resolve().parents[2]
# Names the stubs define for their own signatures, not exported.
STUB_ALIASES = {"F32", "I32", "Ok", "Model", "Out"}


def stub(name):
    return ast.parse((PACKAGE / name).read_text(encoding="utf-8"))


def defined(body):
    """Names a stub body defines, with the node defining each."""
    names = {}
    for node in body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names[node.name] = node
        elif isinstance(node, ast.AnnAssign):
            names[node.target.id] = node
        elif isinstance(node, ast.Assign):
            for t in node.targets:
                names[t.id] = node
        elif isinstance(node, ast.ImportFrom) and node.module is None:
            names.update((a.asname or a.name, node) for a in node.names)
    return names


def public(obj):
    return {n for n in vars(obj) if not n.startswith("_")}


def parameters(node):
    """(name, kind) of a stub function's parameters, as inspect names them."""
    a = node.args
    P = inspect.Parameter
    out = [(p.arg, P.POSITIONAL_OR_KEYWORD) for p in a.posonlyargs + a.args]
    if a.vararg:
        out.append((a.vararg.arg, P.VAR_POSITIONAL))
    out += [(p.arg, P.KEYWORD_ONLY) for p in a.kwonlyargs]
    if a.kwarg:
        out.append((a.kwarg.arg, P.VAR_KEYWORD))
    return out


def same_signature(fn, node, where):
    real = [(p.name, p.kind) for p in inspect.signature(fn).parameters.values()]
    assert parameters(node) == real, where


@pytest.mark.parametrize("module, name", [(vantro, "__init__.pyi"), (q16, "q16.pyi")])
def test_stub_names_what_the_module_exports(module, name):
    names = defined(stub(name).body)
    exported = set(getattr(module, "__all__"))
    if module is vantro:
        exported |= {"__version__"}
    assert set(names) - STUB_ALIASES == exported
    for n, node in names.items():
        if isinstance(node, ast.FunctionDef):
            same_signature(getattr(module, n), node, f"{name}: {n}")


# class: the attributes its instances set in __init__
INSTANCE_ATTRIBUTES = {vantro.Camera: set(), vantro.Overview: set(),
                       vantro.ChannelError: public(vantro.ChannelError(1, "/none"))}


@pytest.mark.parametrize("cls", INSTANCE_ATTRIBUTES)
def test_stub_classes_name_what_the_classes_have(cls):
    node = defined(stub("__init__.pyi").body)[cls.__name__]
    members = defined(node.body)
    assert {n for n in members if not n.startswith("_")} == public(cls) | INSTANCE_ATTRIBUTES[cls]
    for n, m in members.items():
        if isinstance(m, ast.FunctionDef) and not any(isinstance(d, ast.Name) and d.id == "property"
                                                      for d in m.decorator_list):
            same_signature(getattr(cls, n), m, f"{cls.__name__}.{n}")


def test_stub_compensator_fields():
    node = defined(stub("__init__.pyi").body)["Compensator"]
    assert tuple(defined(node.body)) == vantro.Compensator._fields


def test_stub_model_names_are_the_library_models():
    model = defined(stub("__init__.pyi").body)["Model"]
    literal = next(n for n in ast.walk(model.value) if isinstance(n, ast.Subscript)
                   and isinstance(n.value, ast.Name) and n.value.id == "Literal")
    names = [e.value for e in literal.slice.elts]
    assert names == list(vantro.MODELS)
    assert typing.get_args(typing.Literal[tuple(names)]) == tuple(vantro.MODELS)


def test_models_are_the_library_list():
    """Names and codes as the library's list gives them, each a model a Camera
    takes by name and gives back by name; a code outside it has no name."""
    assert list(vantro.MODELS.items()) == [(name, code) for name, code in vantro._core.LENS_MODELS]
    assert len(set(vantro.MODELS.values())) == len(vantro.MODELS)
    for name, code in vantro.MODELS.items():
        cam = vantro.Camera(model=name)
        assert (cam.model, cam.model_name) == (code, name)
    unlisted = max(vantro.MODELS.values()) + 1
    assert vantro.Camera(model=unlisted).model_name is None
    with pytest.raises(ValueError, match="unknown model 'fisheye' \\(" +
                       re.escape(", ".join(f"{n} ({c})" for n, c in vantro.MODELS.items()))):
        vantro.Camera(model="fisheye")


def test_paths_are_the_library_fixed_paths():
    """Every fixed path of src/files/paths.h, by its name, under the root."""
    header = (SOURCE / "src" / "files" / "paths.h").read_text(encoding="utf-8")
    listed = header[header.index("#define VANTRO_FIXED_PATHS"):]
    listed = listed[:listed.index("\n\n")]
    fixed = re.findall(r'X\((\w+), "([^"]+)"\)', listed)
    assert len(fixed) >= 6
    root = vantro.root().rstrip("/")
    assert vantro.paths() == {name: root + path for name, path in fixed}


def test_version_is_the_project_version():
    text = (SOURCE / "CMakeLists.txt").read_text(encoding="utf-8")
    version = re.search(r"^project\(vantro VERSION ([0-9.]+)", text, re.MULTILINE).group(1)
    assert vantro.__version__ == version
    try:
        from importlib.metadata import PackageNotFoundError, version as installed
        assert installed("vantro") == version      # the pip route's metadata
    except PackageNotFoundError:
        pass                                       # the CMake build installs no metadata
