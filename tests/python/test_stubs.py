"""The type stubs name what the package exports, with the parameters the functions take."""
import ast
import inspect
import pathlib
import re

import korvane

STUBS = ast.parse((pathlib.Path(korvane.__file__).parent / "__init__.pyi").read_text())


def stub_functions():
    return {node.name: node for node in STUBS.body if isinstance(node, ast.FunctionDef)}


def parameters_of(function):
    """Parameter names, keyword-only ones marked with a leading "*"."""
    if isinstance(function, ast.FunctionDef):
        arguments = function.args
        return ([a.arg for a in arguments.args] + ["*" + a.arg for a in arguments.kwonlyargs])
    if hasattr(function, "__code__"):
        signature = inspect.signature(function)
        return [("*" if p.kind == p.KEYWORD_ONLY else "") + name
                for name, p in signature.parameters.items()]
    # A function of the extension module: its signature is the docstring's first line.
    first = function.__doc__.splitlines()[0]
    inside = first[first.index("(") + 1:first.rindex(") ->")]
    names, keyword_only = [], False
    for part in re.split(r",\s*(?![^\[]*\])", inside):
        name = part.split(":")[0].strip()
        if name == "*":
            keyword_only = True
        elif name:
            names.append(("*" if keyword_only else "") + name)
    return names


def test_every_export_has_a_stub_and_every_stub_an_export():
    stubbed = set(stub_functions())
    for node in STUBS.body:
        if isinstance(node, ast.ClassDef):
            stubbed.add(node.name)
        elif isinstance(node, ast.AnnAssign):
            stubbed.add(node.target.id)
    aliases = {"Values", "Interp", "ProgressCallback"}
    assert stubbed - aliases == set(korvane.__all__)


def test_the_stubs_give_each_function_its_parameters():
    for name, stub in stub_functions().items():
        assert parameters_of(stub) == parameters_of(getattr(korvane, name)), name


def test_the_stubs_give_each_result_class_its_attributes():
    for node in STUBS.body:
        if not isinstance(node, ast.ClassDef) or node.name in ("Estimation",):
            continue
        cls = getattr(korvane, node.name)
        if issubclass(cls, BaseException):
            continue
        stubbed = {item.name for item in node.body if isinstance(item, ast.FunctionDef)}
        public = {name for name in dir(cls) if not name.startswith("_")}
        assert stubbed - {"__len__"} == public, node.name
