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


def test_the_stubs_give_the_defaults_the_functions_take():
    # A default written in a stub mirrors the one the function takes (estimate's passes comes
    # from the core's default, for one).
    checked = 0
    for name, stub in stub_functions().items():
        function = getattr(korvane, name)
        if not hasattr(function, "__code__"):
            continue
        defaults = {p.name: p.default for p in inspect.signature(function).parameters.values()
                    if p.default is not inspect.Parameter.empty}
        arguments = stub.args
        positional = arguments.args[len(arguments.args) - len(arguments.defaults):]
        pairs = list(zip(positional, arguments.defaults)) + [
            (a, d) for a, d in zip(arguments.kwonlyargs, arguments.kw_defaults) if d is not None]
        for argument, default in pairs:
            if isinstance(default, ast.Constant) and default.value is not Ellipsis:
                assert defaults[argument.arg] == default.value, (name, argument.arg)
                checked += 1
    assert checked > 0
