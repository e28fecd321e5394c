# fx3de on its own sample: the dump of the compiled sample against the
# expected text, the round trip text -> 3de -> text -> 3de, an effect folder
# whose numbered frames the definition finds, and each broken text refused
# (or reported) with the reader's message.
# cmake -DTOOL=<fx3de> -DSOURCE=<this folder> -DWORK=<scratch folder> -P check.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../tool_check.cmake)

run_tool(0 "" sample ${WORK}/sample.txt)
run_tool(0 "" compile ${WORK}/sample.txt ${WORK}/sample.3de)
run_tool(0 sample.dump dump ${WORK}/sample.3de)
round_trip(${WORK}/sample.3de compile)

file(REMOVE_RECURSE ${WORK}/folder)
run_tool(0 "" folder ${WORK}/folder Sparks)
foreach(name Sparks.3de Sparks.wav spark_01.png spark_02.png spark_03.png smoke_01.bmp smoke_02.tga)
  if(NOT EXISTS ${WORK}/folder/Sparks/${name})
    message(FATAL_ERROR "fx3de folder: no ${name}")
  endif()
endforeach()
file(READ ${WORK}/folder/Sparks/Sparks.3de effect)
foreach(found "\"spark_03\"" "\"smoke_01\"" "\"smoke_02\"")
  expect_in("${effect}" "${found}" "the frames found by the folder's effect")
endforeach()

foreach(case "missing-token|トークン【 = 】がありません" "unreadable-top|トークン取得エラー" "open-string|トークン取得エラー"
             "unknown-top|解析不能な先頭トークン【 効果 】が現れました"
             "loop-start-real|ループ開始フレームの読み込みに失敗しました"
             "loop-end-word|ループ終了フレームの読み込みに失敗しました"
             "unknown-key|解析不能なオブジェクトトークン【 謎 】が現れました" "unknown-kind|解析不能な種類【 球 】が現れました"
             "unknown-move|解析不能な移動タイプ【 球 】が現れました"
             "unknown-spawn|解析不能な生成位置タイプ【 直線 】が現れました"
             "unknown-interpolation|解析不能な補間タイプ【 曲線 】が現れました"
             "unknown-blend|解釈不能なブレンドタイプ【 乗算 】です"
             "rotation-without-interpolation|トークン【 , 】がありません"
             "position-half-weights|トークン【 , 】がありません" "end-in-object|オブジェクトの読み込みに失敗しました"
             "unreadable-in-object|オブジェクトの読み込みに失敗しました"
             "real-for-integer|オブジェクトの読み込みに失敗しました" "word-for-float|オブジェクトの読み込みに失敗しました"
             "target-name-not-string|オブジェクトの読み込みに失敗しました"
             "unknown-frame-reference|オブジェクトの読み込みに失敗しました"
             "count-above-cap|オブジェクトの読み込みに失敗しました"
             "integer-outside-int32|オブジェクトの読み込みに失敗しました")
  split_case("${case}" kind reason)
  run_tool(0 "" broken ${kind} ${WORK}/${kind}.3de)
  expect_refused(${WORK}/${kind}.3de "${reason}")
endforeach()
# Reported, and read on.
foreach(kind unknown-direction unknown-attitude)
  run_tool(0 "" broken ${kind} ${WORK}/${kind}.3de)
  run_tool(0 "" dump ${WORK}/${kind}.3de)
  expect_in("${last_err}" "解釈不能な方向タイプ【 上 】です" "fx3de dump of ${kind}")
endforeach()
# Read, but beyond a float: the writer will not write it back.
run_tool(0 "" broken real-beyond-float ${WORK}/real-beyond-float.3de)
run_tool(1 "" dump ${WORK}/real-beyond-float.3de)
run_tool(1 "" broken no-such-kind ${WORK}/none.3de)

# The definitions the engine must play safely: compiled, and read back
# with their objects.
foreach(case "one-glow|glow" "edit-before|glow,cam,more" "edit-after|glow")
  split_case("${case}" kind names)
  run_tool(0 "" case ${kind} ${WORK}/${kind}.3de)
  run_tool(0 "" dump ${WORK}/${kind}.3de)
  string(REGEX MATCHALL "オブジェクト \"[a-z]+\"" objects "${last_out}")
  string(REPLACE "," ";" names "${names}")
  set(wanted "")
  foreach(name ${names})
    list(APPEND wanted "オブジェクト \"${name}\"")
  endforeach()
  if(NOT objects STREQUAL wanted)
    message(FATAL_ERROR "fx3de case ${kind}: objects ${objects}, wanted ${wanted}")
  endif()
endforeach()
run_tool(1 "" case no-such-case ${WORK}/none.3de)
