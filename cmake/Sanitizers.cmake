# QB_SANITIZE=address,undefined or QB_SANITIZE=thread instruments every target.
if(QB_SANITIZE)
  add_compile_options(-fsanitize=${QB_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${QB_SANITIZE})
endif()
